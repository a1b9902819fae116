/*
 * Builds the colours, palette and style sheet of a theme, puts them in force on the application
 * and lets widgets follow later changes. buildTheme picks a scheme by brightness and derives the
 * palette and the sheet from it; applyTheme installs both, stores the theme for currentTheme and
 * then runs the callbacks registered with followTheme. Text styles reach widgets through a
 * property that the sheet's rules match. The theme in force and the list of followers are static
 * and held without a lock, so these calls belong on the UI thread.
 */
#include "app/ui/kit/theme.h"

#include "app/ui/kit/app_style.h"
#include "app/ui/kit/fonts.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// A colour named on… is the one drawn over its namesake, so the two are changed together to keep
// text readable. The containers grow lighter from lowest (0x140F0C) to highest (0x3D332D), with
// surface between lowest and low.
ColorScheme darkScheme()
{
    ColorScheme s;
    s.primary = QColor(0xD8B46A);
    s.onPrimary = QColor(0x3D2E00);
    s.primaryContainer = QColor(0x5A4412);
    s.onPrimaryContainer = QColor(0xF7DFA6);
    s.secondary = QColor(0xD6C3A5);
    s.onSecondary = QColor(0x3A2F1C);
    s.secondaryContainer = QColor(0x524531);
    s.onSecondaryContainer = QColor(0xF3E0C0);
    s.tertiary = QColor(0xB5CFA8);
    s.onTertiary = QColor(0x213619);
    s.tertiaryContainer = QColor(0x374D2E);
    s.onTertiaryContainer = QColor(0xD1EBC3);
    s.error = QColor(0xFFB4AB);
    s.onError = QColor(0x690005);
    s.errorContainer = QColor(0x93000A);
    s.onErrorContainer = QColor(0xFFDAD6);
    s.surface = QColor(0x1A1411);
    s.onSurface = QColor(0xEDE0D6);
    s.onSurfaceVariant = QColor(0xD5C4B4);
    s.surfaceContainerLowest = QColor(0x140F0C);
    s.surfaceContainerLow = QColor(0x221B17);
    s.surfaceContainer = QColor(0x271F1A);
    s.surfaceContainerHigh = QColor(0x322924);
    s.surfaceContainerHighest = QColor(0x3D332D);
    s.outline = QColor(0x9D8E80);
    s.outlineVariant = QColor(0x504539);
    s.inverseSurface = QColor(0xEDE0D6);
    s.onInverseSurface = QColor(0x372F29);
    s.inversePrimary = QColor(0x7A5D1E);
    return s;
}

// Here the containers run the other way, from white at lowest down to 0xEAE0D9 at highest, so a
// higher container stands out from the page by being darker.
ColorScheme lightScheme()
{
    ColorScheme s;
    s.primary = QColor(0x7A5D1E);
    s.onPrimary = QColor(0xFFFFFF);
    s.primaryContainer = QColor(0xFFDEA1);
    s.onPrimaryContainer = QColor(0x261900);
    s.secondary = QColor(0x6B5C44);
    s.onSecondary = QColor(0xFFFFFF);
    s.secondaryContainer = QColor(0xF4DFC0);
    s.onSecondaryContainer = QColor(0x241A07);
    s.tertiary = QColor(0x4C6540);
    s.onTertiary = QColor(0xFFFFFF);
    s.tertiaryContainer = QColor(0xCEEBBD);
    s.onTertiaryContainer = QColor(0x0A2004);
    s.error = QColor(0xBA1A1A);
    s.onError = QColor(0xFFFFFF);
    s.errorContainer = QColor(0xFFDAD6);
    s.onErrorContainer = QColor(0x410002);
    s.surface = QColor(0xFFF8F3);
    s.onSurface = QColor(0x211A15);
    s.onSurfaceVariant = QColor(0x51453A);
    s.surfaceContainerLowest = QColor(0xFFFFFF);
    s.surfaceContainerLow = QColor(0xFBF2EB);
    s.surfaceContainer = QColor(0xF5ECE5);
    s.surfaceContainerHigh = QColor(0xEFE6DF);
    s.surfaceContainerHighest = QColor(0xEAE0D9);
    s.outline = QColor(0x837468);
    s.outlineVariant = QColor(0xD5C4B4);
    s.inverseSurface = QColor(0x372F29);
    s.onInverseSurface = QColor(0xFCEEE6);
    s.inversePrimary = QColor(0xEBC27A);
    return s;
}

// One text style: the name is the value of the textStyle property that the sheet's rule selects
// by, and the size is in pixels.
struct TextStyleEntry {
    TextStyle style;
    const char* name;
    int pixelSize;
    int weight;
    // Whether the rule also names the display font family; without it the text keeps the family it
    // has.
    bool display;
};

// Both textStyleName and the style sheet read this table, so a style left out of it would have
// neither a name nor a rule.
constexpr TextStyleEntry textStyles[] = {
    {TextStyle::displayLarge, "displayLarge", 57, 500, true},
    {TextStyle::displayMedium, "displayMedium", 45, 500, true},
    {TextStyle::displaySmall, "displaySmall", 36, 500, true},
    {TextStyle::headlineLarge, "headlineLarge", 32, 600, true},
    {TextStyle::headlineMedium, "headlineMedium", 28, 600, true},
    {TextStyle::headlineSmall, "headlineSmall", 24, 600, true},
    {TextStyle::titleLarge, "titleLarge", 22, 600, true},
    {TextStyle::titleMedium, "titleMedium", 16, 500, false},
    {TextStyle::titleSmall, "titleSmall", 14, 500, false},
    {TextStyle::bodyLarge, "bodyLarge", 16, 400, false},
    {TextStyle::bodyMedium, "bodyMedium", 14, 400, false},
    {TextStyle::bodySmall, "bodySmall", 12, 400, false},
    {TextStyle::labelLarge, "labelLarge", 14, 500, false},
};

// For colours that are partly transparent: QColor::name() writes only red, green and blue. The
// alpha goes from 0 to 255, so the scrim becomes rgba(0, 0, 0, 128).
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Covers what is drawn from the palette and not from the style sheet. The page colour comes in
// separately because it is not the same member of the scheme in both brightnesses.
QPalette paletteFor(const ColorScheme& s, const QColor& page)
{
    QPalette p;
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainerLow);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Light, s.surfaceContainerHighest);
    p.setColor(QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.surfaceContainerLowest);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    QColor disabledText = s.onSurface;
    disabledText.setAlphaF(0.38f);
    // Has to follow the calls above: setColor without a group sets the colour for all groups, and
    // would overwrite the disabled one.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The sheet is put together in two parts, one generated rule per text style and then a fixed text
// whose %name% marks are replaced by this theme's colours at the end.
QString styleSheetFor(const ColorScheme& s, const QColor& page, const QColor& rule, Brightness brightness)
{
    QColor disabledFill = s.onSurface;
    disabledFill.setAlphaF(0.12f);
    QColor disabledText = s.onSurface;
    disabledText.setAlphaF(0.38f);
    QColor scrim(0, 0, 0, 128);

    QString css;
    // The entry for titleLarge gives a rule with font-size 22px, font-weight 600 and the display
    // family; the one for bodyMedium gives 14px and 400 and names no family.
    for (const TextStyleEntry& entry : textStyles) {
        css += QStringLiteral("[textStyle=\"%1\"] { font-size: %2px; font-weight: %3;%4 }\n")
                   .arg(QLatin1String(entry.name))
                   .arg(entry.pixelSize)
                   .arg(entry.weight)
                   .arg(entry.display ? QStringLiteral(" font-family: \"%1\";").arg(displayFamily) : QString());
    }
    // Each %name% mark used in this text needs an entry in the values below, or it stays in the
    // sheet as it is. A focused line edit trades padding for its thicker border so that the text
    // does not shift: 1 + 12 = 2 + 11 above and below, 1 + 14 = 2 + 13 at the sides.
    css += QStringLiteral(R"(
QLabel[role="error"] { color: %error%; }
QLabel[role="muted"] { color: %onSurfaceVariant%; }
QLineEdit {
  background: transparent; color: %onSurface%;
  border: 1px solid %outline%; border-radius: 4px; padding: 12px 14px;
  selection-background-color: %primary%; selection-color: %onPrimary%;
}
QLineEdit:focus { border: 2px solid %primary%; padding: 11px 13px; }
QLineEdit:disabled { color: %disabledText%; border-color: %disabledFill%; }
QLineEdit[error="true"] { border-color: %error%; }
QPushButton {
  border-radius: 20px; padding: 10px 24px; min-height: 20px;
  font-size: 14px; font-weight: 500;
  background: transparent; color: %primary%; border: none;
}
QPushButton:hover, QPushButton:focus { background: %hover%; }
QPushButton[variant="filled"] { background: %primary%; color: %onPrimary%; }
QPushButton[variant="filled"]:hover, QPushButton[variant="filled"]:focus { background: %primaryHover%; }
QPushButton[variant="outlined"] { border: 1px solid %outline%; }
QPushButton:disabled { color: %disabledText%; }
QPushButton[variant="filled"]:disabled { background: %disabledFill%; color: %disabledText%; }
QToolButton[chip="true"] {
  border: 1px solid %outline%; border-radius: 8px; padding: 6px 12px;
  color: %onSurfaceVariant%; background: transparent;
}
QToolButton[chip="true"]:checked {
  background: %secondaryContainer%; color: %onSecondaryContainer%; border-color: %secondaryContainer%;
}
QToolButton[outlinedTool="true"] {
  border: 1px solid %outline%; border-radius: 14px; padding: 4px 12px 4px 8px;
  color: %primary%; background: transparent; font-size: 14px; font-weight: 500;
}
QToolButton[outlinedTool="true"]:hover, QToolButton[outlinedTool="true"]:focus { background: %hover%; }
QToolButton[outlinedTool="true"]::menu-indicator { image: none; width: 0px; }
QFrame#appBar { background: %page%; border: none; border-bottom: 1px solid %rule%; }
QFrame#appBar QLabel { font-family: "%display%"; font-size: 22px; font-weight: 600; }
QFrame[card="true"] { background: %surfaceContainerLow%; border: 1px solid %rule%; border-radius: 12px; }
QFrame[divider="true"] { background: %outlineVariant%; border: none; max-height: 1px; min-height: 1px; }
QFrame#snackBar { background: %inverseSurface%; border-radius: 4px; }
QFrame#snackBar QLabel { color: %onInverseSurface%; font-size: 14px; }
QFrame#snackBar QPushButton { color: %inversePrimary%; padding: 6px 12px; }
QFrame#snackBar QToolButton { color: %onInverseSurface%; border: none; background: transparent; }
QWidget#modalScrim { background: %scrim%; }
QFrame#dialogPanel { background: %surfaceContainerHigh%; border-radius: 28px; }
QFrame#bottomSheet { background: %surfaceContainerLow%; border-top-left-radius: 28px; border-top-right-radius: 28px; }
QTabBar::tab { color: %onSurfaceVariant%; padding: 10px 16px; border: none; background: transparent; }
QTabBar::tab:selected { color: %primary%; border-bottom: 2px solid %primary%; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QComboBox { border: 1px solid %outline%; border-radius: 4px; padding: 8px 12px; color: %onSurface%; }
QCheckBox { color: %onSurface%; }
QFrame#dropdownBox { border: 1px solid %outline%; border-radius: 4px; color: %onSurface%; }
QFrame#dropdownBox:focus, QFrame#dropdownBox[open="true"] { border: 2px solid %primary%; }
QFrame#dropdownBox[error="true"] { border-color: %error%; }
QFrame#dropdownMenu, QFrame#suggestList { background: %surfaceContainerHigh%; border: 1px solid %outlineVariant%; border-radius: 8px; }
QListView#home-state-list, QListView#suggest-list, QListView#dropdownList { background: transparent; color: %onSurface%; border: none; }
QListView#home-state-list::item:selected, QListView#suggest-list::item:selected, QListView#dropdownList::item:selected { background: %secondaryContainer%; color: %onSecondaryContainer%; }
QFrame#missingBar { background: %primary%; border: none; }
QPlainTextEdit { background: transparent; color: %onSurface%; border: 1px solid %outline%; border-radius: 4px; padding: 8px 10px; }
QPlainTextEdit:focus { border: 2px solid %primary%; }
QLabel[role="accent"] { color: %primary%; }
)");
    QColor hover = s.primary;
    hover.setAlphaF(0.08f);
    // The factor is in percent and scales the colour's brightness value: in the dark scheme 108
    // takes primary from 216 to about 233. The light scheme's darker primary gets a larger step.
    QColor primaryHover = s.primary.lighter(brightness == Brightness::dark ? 108 : 115);
    // The percent sign at both ends keeps one name from matching inside another (%onSurface% is
    // not found in %onSurfaceVariant%), so the entries may stand in any order. Colours with
    // transparency go through rgba, the opaque ones through name().
    const std::pair<const char*, QString> values[] = {
        {"%error%", s.error.name()},
        {"%onSurfaceVariant%", s.onSurfaceVariant.name()},
        {"%onSurface%", s.onSurface.name()},
        {"%outlineVariant%", s.outlineVariant.name()},
        {"%outline%", s.outline.name()},
        {"%primaryHover%", primaryHover.name()},
        {"%primary%", s.primary.name()},
        {"%onPrimary%", s.onPrimary.name()},
        {"%disabledText%", rgba(disabledText)},
        {"%disabledFill%", rgba(disabledFill)},
        {"%hover%", rgba(hover)},
        {"%secondaryContainer%", s.secondaryContainer.name()},
        {"%onSecondaryContainer%", s.onSecondaryContainer.name()},
        {"%page%", page.name()},
        {"%rule%", rgba(rule)},
        {"%display%", displayFamily},
        {"%surfaceContainerLow%", s.surfaceContainerLow.name()},
        {"%surfaceContainerHigh%", s.surfaceContainerHigh.name()},
        {"%inverseSurface%", s.inverseSurface.name()},
        {"%onInverseSurface%", s.onInverseSurface.name()},
        {"%inversePrimary%", s.inversePrimary.name()},
        {"%scrim%", rgba(scrim)},
    };
    for (const auto& [name, value] : values)
        css.replace(QLatin1String(name), value);
    return css;
}

// Built at the first call, so currentTheme has a complete dark theme to give even before
// applyTheme has run.
Theme& inForce()
{
    static Theme theme = buildTheme(Brightness::dark);
    return theme;
}

// A callback to run at each theme change, for as long as its context lives. The QPointer turns
// null when the context is destroyed, which marks the entry as gone; the callback must not run
// after that, as it may use the context.
struct ThemeFollower {
    QPointer<QObject> context;
    std::function<void()> apply;
};

std::vector<ThemeFollower>& followers()
{
    static std::vector<ThemeFollower> list;
    return list;
}

// Destroyed contexts do not take themselves off the list, so their entries stay until this is
// called from applyTheme or followTheme.
void forgetGoneFollowers()
{
    std::erase_if(followers(), [](const ThemeFollower& follower) { return !follower.context; });
}

} // namespace

// Only computes values and leaves the application untouched until applyTheme. The order matters,
// since the palette needs the page colour and the sheet needs both the page colour and the rule.
Theme buildTheme(Brightness brightness)
{
    Theme theme;
    theme.brightness = brightness;
    theme.scheme = brightness == Brightness::dark ? darkScheme() : lightScheme();
    // The dark page takes the darkest container, so that cards, filled with surfaceContainerLow,
    // stand out lighter against it.
    theme.pageBackground = brightness == Brightness::dark ? theme.scheme.surfaceContainerLowest
                                                          : theme.scheme.surface;
    // Each is the scheme's primary made translucent: alpha 0x59 is 89 of 255, about 35 %, and 0x47
    // is 71, about 28 %.
    theme.rule = brightness == Brightness::dark ? QColor(0xD8, 0xB4, 0x6A, 0x59) : QColor(0x7A, 0x5D, 0x1E, 0x47);
    theme.palette = paletteFor(theme.scheme, theme.pageBackground);
    theme.styleSheet = styleSheetFor(theme.scheme, theme.pageBackground, theme.rule, brightness);
    return theme;
}

// Needs the QApplication to exist. The fonts are registered before the sheet that names the
// display family is set, and the followers run last, when everything they may read is in place.
void applyTheme(const Theme& theme)
{
    registerAppFonts();
    // Once: with a style sheet in force the application's style is the sheet's wrapper.
    static const bool fusion = [] {
        // The application takes ownership of the style.
        QApplication::setStyle(new AppStyle);
        return true;
    }();
    Q_UNUSED(fusion);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    // Stored before the followers run, because they get the new colours through currentTheme.
    inForce() = theme;
    forgetGoneFollowers();
    // A copy: a follower may build widgets that follow the theme too.
    const std::vector<ThemeFollower> now = followers();
    // The context is tested again at each step, as an earlier callback may have destroyed a later
    // one's context. A follower added during this loop is not in the copy, but followTheme has
    // already run it once under the new theme.
    for (const ThemeFollower& follower : now)
        if (follower.context)
            follower.apply();
}

// Runs the callback at once and again at each applyTheme, so a widget needs no separate first
// styling. A null context would get that first run only, since its entry counts as gone.
void followTheme(QObject* context, std::function<void()> apply)
{
    // The gone are swept out whenever the list has doubled, so adding stays cheap.
    static std::size_t sweepAt = 64;
    // With 64 entries of which 50 are alive, the sweep leaves 50 and the next one comes at 100;
    // with 10 alive it comes at 64 again.
    if (followers().size() >= sweepAt) {
        forgetGoneFollowers();
        sweepAt = std::max<std::size_t>(64, 2 * followers().size());
    }
    // Comes before the entry is added, because apply is moved into the list there and would be
    // empty afterwards.
    apply();
    followers().push_back({context, std::move(apply)});
}

// The reference stays valid for good, but applyTheme assigns to the object behind it: a kept
// reference shows the new theme, a copied colour the old one.
const Theme& currentTheme()
{
    return inForce();
}

// A style without an entry in the table gives an empty name, which none of the sheet's text style
// rules match.
QString textStyleName(TextStyle style)
{
    for (const TextStyleEntry& entry : textStyles) {
        if (entry.style == style)
            return QLatin1String(entry.name);
    }
    return {};
}

// Qt does not match a style sheet's property selectors anew when a property changes, so the widget
// is unpolished and polished again; without that, a widget already styled would keep its old font.
void setTextStyle(QWidget* widget, TextStyle style)
{
    widget->setProperty("textStyle", textStyleName(style));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace ui
