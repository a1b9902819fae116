#pragma once

#include "app/ui/kit/theme.h"

#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <optional>

namespace ui {

// The desktop's light or dark preference for the theme mode "system": the "color-scheme" of the
// settings portal on D-Bus, and the platform palette's lightness when the portal gives none.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    // Takes the platform palette as it is now (before the application's theme replaces it) and
    // asks the portal; the answer and later changes arrive with changed().
    explicit SystemColorScheme(QObject* parent = nullptr);
    // Without asking the portal: the answer comes from the given palette only.
    SystemColorScheme(const QPalette& platformPalette, QObject* parent);

    Brightness brightness() const;
    // The portal's preference: dark, light, or none (no portal, or no preference).
    std::optional<Brightness> portalPreference() const { return portal_; }

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else none.
    static std::optional<Brightness> fromPortalValue(uint value);
    static Brightness fromPalette(const QPalette& palette);

signals:
    void changed();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void askPortal();
    void setPortal(std::optional<Brightness> preference);

    QPalette platformPalette_;
    std::optional<Brightness> portal_;
};

} // namespace ui
