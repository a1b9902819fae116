#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

// The group a host may file a notification under.
struct NotificationChannel {
    QString id;
    QString name;
    QString description;

    bool operator==(const NotificationChannel&) const = default;
};

// One notification to show at a given instant: two text lines (title, then body) and the payload
// handed back when the user opens it.
struct NotificationRequest {
    int id = 0;
    QString title;
    QString body;
    QString payload;
    QDateTime at;
    NotificationChannel channel;

    bool operator==(const NotificationRequest&) const = default;
};

// What the notification service is initialised with.
struct NotifierSettings {
    QString appName;
    QString appUserModelId;
    QString activatorId;
};

// The notification service cannot be reached or did not answer.
class NotifierError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host takes no notifications of the program for a reason that asking again does not change
// and that the user can mend: what() is the sentence that tells the user what to do.
class NotifierRefusal : public NotifierError {
public:
    using NotifierError::NotifierError;
};

// The host's service of scheduled local notifications. Every operation may fail (the service is
// absent, the request cannot be scheduled); callers decide what a failure means.
class LocalNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes the service usable; fails when the host has none.
    virtual QCoro::Task<> initialize(NotifierSettings settings) = 0;
    // The payload of the notification that launched the application, if one did.
    virtual QCoro::Task<std::optional<QString>> launchPayload() = 0;
    // Shows the request at its instant, replacing a pending request with the same id.
    virtual QCoro::Task<> schedule(NotificationRequest request) = 0;
    // Drops the pending request with the id and removes its notification when shown.
    virtual QCoro::Task<> cancel(int id) = 0;
    // The requests that have not been shown yet.
    virtual QCoro::Task<std::vector<NotificationRequest>> pendingRequests() = 0;

signals:
    // The user opened a notification while the application runs. The activation token is what
    // the desktop gave for that action, to let the program's window take the focus; empty where
    // it gives none.
    void opened(const QString& payload, const QString& activationToken);
};

} // namespace platform
