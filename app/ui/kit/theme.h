#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace ui {

enum class Brightness { light, dark };

// Every colour role of the scheme; screens refer to colours only by these roles.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
};

// A colour role of the scheme, such as &ColorScheme::primary: what a piece drawn later reads
// from the theme in force at that moment, so that it follows a change of theme.
using ColorRole = QColor ColorScheme::*;

// The text styles of the type scale. Display, headline and the large title use "OxDisplay".
enum class TextStyle {
    displayLarge, displayMedium, displaySmall,
    headlineLarge, headlineMedium, headlineSmall,
    titleLarge, titleMedium, titleSmall,
    bodyLarge, bodyMedium, bodySmall,
    labelLarge,
};

// The one visual theme in its light or dark form: the scheme, the page background, a palette
// for the Fusion style and the one style sheet.
struct Theme {
    Brightness brightness;
    ColorScheme scheme;
    QColor pageBackground;
    // The one-pixel rules of app bars and cards: a translucent brass.
    QColor rule;
    QPalette palette;
    QString styleSheet;
};

// Pure: the theme for the brightness.
Theme buildTheme(Brightness brightness);

// Puts the theme in force for the whole application (the app style, palette, style sheet).
void applyTheme(const Theme& theme);
// The theme now in force (dark until one is applied).
const Theme& currentTheme();
// Runs apply now and again after every theme applied while context lives: for colours that a
// widget keeps (a style sheet of its own, a picture) and must take anew from the next theme.
void followTheme(QObject* context, std::function<void()> apply);

// Gives a widget one of the text styles of the style sheet.
void setTextStyle(QWidget* widget, TextStyle style);
QString textStyleName(TextStyle style);

} // namespace ui
