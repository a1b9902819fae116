/*
 * Keeps a handful of per-computer settings as text in the key store, with a copy of most of them
 * in memory for the getters. load() fills that copy; until it has finished, the getters answer
 * with the defaults. The setters change the copy and the store together and report through
 * changed_. The saved seller has no copy in memory: each call goes to the store, and the callback
 * is not involved. An exception from the store reaches whoever awaits the task, except while the
 * dismissed notices are loaded.
 */
#include "app/state/device_preferences.h"

#include "app/data/jurisdictions.h"
#include "app/diagnostics.h"
#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/models/party_info.h"
#include "app/security/read_all.h"

#include <QStringList>

#include <nlohmann/json.hpp>

DevicePreferences::DevicePreferences(std::shared_ptr<security::KeyValueStore> store, std::function<void()> changed)
    : store_(std::move(store)), changed_(std::move(changed))
{
}

QCoro::Task<std::optional<QString>> DevicePreferences::read(const char* key) const
{
    co_return co_await store_->read(QString::fromLatin1(key));
}

QCoro::Task<> DevicePreferences::write(const char* key, QString value) const
{
    co_await store_->write(QString::fromLatin1(key), std::move(value));
}

QCoro::Task<> DevicePreferences::remove(const char* key) const
{
    co_await store_->remove(QString::fromLatin1(key));
}

QCoro::Task<> DevicePreferences::load()
{
    // The reads are asked for at once; the dismissed notices are read on their own, since a
    // failure to read them is ignored.
    QCoro::Task<> notices = loadDismissedNotices();
    QCoro::Task<QHash<QString, std::optional<QString>>> reading = security::readAll(
        store_, {QString::fromLatin1(preferenceKeys::theme), QString::fromLatin1(preferenceKeys::crLicense),
                 QString::fromLatin1(preferenceKeys::homeState)});
    // A QCoro task starts running when it is created, so both reads are already under way here and
    // awaiting one before the other costs no extra time.
    co_await std::move(notices);
    const QHash<QString, std::optional<QString>> texts = co_await std::move(reading);
    const auto text = [&texts](const char* key) { return texts.value(QString::fromLatin1(key)); };
    const auto themeText = text(preferenceKeys::theme);
    // Dark is the fallback: a missing text and a text other than these two names both give it.
    themeMode_ = themeText == QLatin1String("light")    ? ThemeMode::light
                 : themeText == QLatin1String("system") ? ThemeMode::system
                                                         : ThemeMode::dark;
    crLicense_ = preferenceValues::isFlagOn(text(preferenceKeys::crLicense));
    // A stored code the jurisdiction table does not know counts as none; the stored text stays.
    const auto homeText = text(preferenceKeys::homeState);
    // homeText is tested first because the lookup dereferences it.
    homeState_ = homeText && data::jurisdictionByCode(*homeText) ? homeText : std::nullopt;
}

QCoro::Task<> DevicePreferences::loadDismissedNotices()
{
    // Filled apart from the member, so dismissedNotices_ keeps its earlier value while the read is
    // awaited.
    QSet<QString> notices;
    try {
        if (const auto stored = co_await read(preferenceKeys::dismissedNotices)) {
            const auto json = nlohmann::json::parse(stored->toStdString());
            if (json.is_array()) {
                // An element that is not a string is kept as its JSON text: ["a", 7] gives the ids
                // a and 7.
                for (const auto& element : json)
                    notices.insert(QString::fromStdString(
                        element.is_string() ? element.get<std::string>() : element.dump()));
            }
        }
    } catch (...) {
        // A failed read and malformed JSON, on which this parse throws, both end here. No notice
        // then counts as dismissed in memory, and the stored text is left alone.
        recordSwallowedFailure(QStringLiteral("reading the dismissed notices"));
        notices.clear();
    }
    dismissedNotices_ = notices;
}

QCoro::Task<> DevicePreferences::dismissNotice(QString id)
{
    if (dismissedNotices_.contains(id))
        co_return;
    dismissedNotices_.insert(id);
    // Called before the write, so that the screens need not wait for the store.
    changed_();
    // A QSet has no fixed order. Sorting gives the same set the same text: b and a, dismissed in
    // either order, are stored as ["a","b"].
    QStringList sorted(dismissedNotices_.cbegin(), dismissedNotices_.cend());
    sorted.sort();
    nlohmann::json ids = nlohmann::json::array();
    for (const QString& sortedId : sorted)
        ids.push_back(sortedId.toStdString());
    co_await write(preferenceKeys::dismissedNotices, QString::fromStdString(ids.dump()));
}

QCoro::Task<> DevicePreferences::resetDismissedNotices()
{
    dismissedNotices_.clear();
    changed_();
    co_await remove(preferenceKeys::dismissedNotices);
}

QCoro::Task<std::optional<QMap<QString, QString>>> DevicePreferences::loadSavedSeller() const
{
    const auto stored = co_await read(preferenceKeys::savedSeller);
    if (!stored)
        co_return std::nullopt;
    // With exceptions turned off, malformed text parses to a discarded value. That is not an
    // object, so it ends as no seller, like a missing text.
    const nlohmann::json object = nlohmann::json::parse(stored->toStdString(), nullptr, false);
    if (!object.is_object())
        co_return std::nullopt;
    QMap<QString, QString> seller;
    for (const auto& [key, value] : object.items()) {
        // One value that is not a string rejects the whole record: {"name":"A","zip":5} gives no
        // seller rather than one with only a name.
        if (!value.is_string())
            co_return std::nullopt;
        seller.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    co_return seller;
}

QCoro::Task<> DevicePreferences::saveSeller(QMap<QString, QString> seller) const
{
    // The stored form keeps the record's key order, which a map of keys would sort.
    const QString text = models::PartyInfo::fromMap(seller).encode();
    co_await write(preferenceKeys::savedSeller, text);
}

QCoro::Task<> DevicePreferences::forgetSeller() const
{
    co_await remove(preferenceKeys::savedSeller);
}

QCoro::Task<> DevicePreferences::setHomeState(std::optional<QString> code)
{
    homeState_ = code;
    // No home state is stored as the absence of the key, which load() reads back as none.
    if (code)
        co_await write(preferenceKeys::homeState, *code);
    else
        co_await remove(preferenceKeys::homeState);
    // Reached only once the store has taken the change; if that throws, the callback is not
    // called.
    changed_();
}

QCoro::Task<> DevicePreferences::setCrLicense(bool on)
{
    crLicense_ = on;
    co_await write(preferenceKeys::crLicense, preferenceValues::flagText(on));
    changed_();
}

QCoro::Task<> DevicePreferences::setThemeMode(ThemeMode mode)
{
    themeMode_ = mode;
    changed_();
    // These words must stay the ones load() compares with, or the choice would come back as dark.
    const QString text = mode == ThemeMode::light    ? QStringLiteral("light")
                         : mode == ThemeMode::system ? QStringLiteral("system")
                                                     : QStringLiteral("dark");
    co_await write(preferenceKeys::theme, text);
}
