#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

namespace platform {

// The jobs of the user's service manager that have ended, as it announces them (JobRemoved) to
// the client that asked for them. A job (starting or stopping a unit) runs after the call that
// queued it has been answered: made before that call, the watch sees the job end whenever it does.
class ManagerJobWatch : public QObject {
    Q_OBJECT
public:
    explicit ManagerJobWatch(QDBusConnection bus);
    ~ManagerJobWatch() override;

    // Waits until the job of the path has ended, or the patience has run out; whether it ended.
    // The watch outlives the task: its maker awaits it.
    QCoro::Task<bool> ended(QString job, std::chrono::milliseconds patience);

signals:
    void jobEnded();

private slots:
    void onJobRemoved(const QDBusMessage& removed);

private:
    QDBusConnection bus_;
    QSet<QString> ended_;
};

} // namespace platform
