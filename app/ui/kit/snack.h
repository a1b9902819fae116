#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QFrame;

namespace ui {

class Navigator;
class UnlockedTimer;

// The snack-message host of a window (the messenger): a small bar floating above the bottom
// edge, one message at a time. A message's time stands still while the lock screen covers it, so
// an offer to undo is not lost behind the lock.
class SnackHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds shortDuration{4000};
    static constexpr std::chrono::milliseconds undoDuration{10000};

    explicit SnackHost(QWidget* window);
    ~SnackHost() override;

    // Replaces the message on display by a new one.
    void showMessage(const QString& message, const std::optional<QString>& actionLabel,
                     std::chrono::milliseconds duration, std::function<void()> onAction);
    // Removes the message on display at once.
    void clear();

    bool hasMessage() const { return bar_ != nullptr; }
    QString message() const;
    std::chrono::milliseconds duration() const { return duration_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> window_;
    QFrame* bar_ = nullptr;
    std::unique_ptr<UnlockedTimer> timer_;
    std::chrono::milliseconds duration_{0};
};

// The root messenger of the application, set by the root view; none before.
QPointer<SnackHost>& rootMessenger();

// The messenger nearest above context: the snack host of its window, else the root messenger.
SnackHost* messengerOf(const QWidget* context);

// A snack message: the text, "Undo" when an action is given, a close button. Shown for 4 s, or
// 10 s with the action; a new message replaces the one on display.
void showSnack(const QWidget* context, const QString& message,
               const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {});
// The same on a messenger taken earlier; nothing when it is gone.
void showSnackOn(const QPointer<SnackHost>& messenger, const QString& message,
                 const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {});

// Clears the root messenger's messages whenever a page is pushed or removed on the navigator
// (dialogs and bottom sheets do not count).
class SnackBarRouteObserver : public QObject {
    Q_OBJECT
public:
    SnackBarRouteObserver(Navigator* navigator, QObject* parent = nullptr);
};

} // namespace ui
