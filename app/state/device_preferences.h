#pragma once

#include "app/security/key_value_store.h"
#include "app/state/theme_mode.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The preferences that belong to this computer rather than to the collection, kept in the secure
// key store: the theme, the C&R licence switch, the home state, the dismissed notices and the
// seller saved for bills of sale. Every change that screens show ends in the changed callback.
class DevicePreferences {
public:
    DevicePreferences(std::shared_ptr<security::KeyValueStore> store, std::function<void()> changed);

    // The stored text under one of the preference keys.
    QCoro::Task<std::optional<QString>> read(const char* key) const;
    QCoro::Task<> write(const char* key, QString value) const;
    QCoro::Task<> remove(const char* key) const;

    // Reads the theme, the licence switch, the dismissed notices and the home state.
    QCoro::Task<> load();

    ThemeMode themeMode() const { return themeMode_; }
    bool crLicense() const { return crLicense_; }
    const std::optional<QString>& homeState() const { return homeState_; }
    const QSet<QString>& dismissedNotices() const { return dismissedNotices_; }

    QCoro::Task<> loadDismissedNotices();
    QCoro::Task<> dismissNotice(QString id);
    QCoro::Task<> resetDismissedNotices();
    QCoro::Task<std::optional<QMap<QString, QString>>> loadSavedSeller() const;
    QCoro::Task<> saveSeller(QMap<QString, QString> seller) const;
    QCoro::Task<> forgetSeller() const;
    QCoro::Task<> setHomeState(std::optional<QString> code);
    QCoro::Task<> setCrLicense(bool on);
    QCoro::Task<> setThemeMode(ThemeMode mode);

private:
    std::shared_ptr<security::KeyValueStore> store_;
    std::function<void()> changed_;
    ThemeMode themeMode_ = ThemeMode::dark;
    bool crLicense_ = false;
    std::optional<QString> homeState_;
    QSet<QString> dismissedNotices_;
};
