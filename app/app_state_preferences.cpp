// AppState: the device preferences kept in the secure key store.
#include "app/app_state.h"

#include "app/diagnostics.h"
#include "app/preference_keys.h"
#include "app/preference_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <nlohmann/json.hpp>


QCoro::Task<> AppState::loadDismissedNotices()
{
    // The set is filled aside and published only at the end, so a failure halfway leaves no
    // partial set. A missing entry, or JSON that is not an array, gives an empty set.
    QSet<QString> notices;
    try {
        if (const auto stored = co_await read(preferenceKeys::dismissedNotices)) {
            const auto json = nlohmann::json::parse(stored->toStdString());
            if (json.is_array()) {
                // An element that is not a string is kept as its JSON text: ["a", 5] gives the ids
                // a and 5.
                for (const auto& element : json)
                    notices.insert(QString::fromStdString(
                        element.is_string() ? element.get<std::string>() : element.dump()));
            }
        }
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("reading the dismissed notices"));
        notices.clear();
    }
    dismissedNotices_ = notices;
}

QCoro::Task<> AppState::dismissNotice(QString id)
{
    // An id already in the set ends here, without a second write or notification.
    if (dismissedNotices_.contains(id))
        co_return;
    dismissedNotices_.insert(id);
    notifyListeners();
    // A QSet has no stable order, so the ids are sorted to give the same stored text for the same
    // set: b and a are written as ["a","b"].
    QStringList sorted(dismissedNotices_.cbegin(), dismissedNotices_.cend());
    sorted.sort();
    co_await write(preferenceKeys::dismissedNotices, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted))
                                                           .toJson(QJsonDocument::Compact)));
}

QCoro::Task<> AppState::resetDismissedNotices()
{
    dismissedNotices_.clear();
    notifyListeners();
    co_await remove(preferenceKeys::dismissedNotices);
}

QCoro::Task<std::optional<QMap<QString, QString>>> AppState::loadSavedSeller()
{
    const auto stored = co_await read(preferenceKeys::savedSeller);
    if (!stored)
        co_return std::nullopt;
    // The seller is read whole or not at all: text that does not parse, a top level that is not an
    // object, or a single value that is not a string gives none. An empty object still gives an
    // empty map, not none.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    QMap<QString, QString> seller;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            co_return std::nullopt;
        seller.insert(it.key(), it.value().toString());
    }
    co_return seller;
}

QCoro::Task<> AppState::saveSeller(QMap<QString, QString> seller)
{
    QJsonObject object;
    for (auto it = seller.cbegin(); it != seller.cend(); ++it)
        object.insert(it.key(), it.value());
    co_await write(preferenceKeys::savedSeller, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> AppState::forgetSeller()
{
    co_await remove(preferenceKeys::savedSeller);
}

QCoro::Task<> AppState::setHomeState(std::optional<QString> code)
{
    homeState_ = code;
    // None removes the key instead of storing an empty text. Listeners are told only after the
    // write or removal has ended, whereas setThemeMode tells them before its write.
    if (code)
        co_await write(preferenceKeys::homeState, *code);
    else
        co_await remove(preferenceKeys::homeState);
    notifyListeners();
}

QCoro::Task<> AppState::setCrLicense(bool on)
{
    crLicense_ = on;
    co_await write(preferenceKeys::crLicense, preferenceValues::flagText(on));
    notifyListeners();
}

QCoro::Task<> AppState::setThemeMode(ThemeMode mode)
{
    themeMode_ = mode;
    notifyListeners();
    // The last branch takes every mode other than light and system, so a mode added to the enum
    // would be stored as dark until it gets a branch here.
    co_await write(preferenceKeys::theme, mode == ThemeMode::light    ? QStringLiteral("light")
                          : mode == ThemeMode::system ? QStringLiteral("system")
                                                      : QStringLiteral("dark"));
}
