#pragma once

#include "app/services/backup/backup_progress.h"
#include "app/ui/shell/navigator.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class AppState;

namespace ui {

class AppDropdown;

// "Backup & restore": creates a password-protected backup and saves it, opens one to merge,
// repair photos or replace the collection, puts back the safety copy, and sets the reminder.
class BackupScreen : public Page {
    Q_OBJECT
public:
    static inline const QString restoreInputName = QStringLiteral("restore-input.oxbackup");

    explicit BackupScreen(QWidget* parent = nullptr);

    QCoro::Task<> backup();
    QCoro::Task<> restore();
    QCoro::Task<> recover();

    const std::optional<QString>& busyText() const { return busyText_; }
    // The busy text with the progress of the files, or "" when idle.
    QString busyLabel() const;
    // Stops the backup being written or opened.
    void cancelWork();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBusy(std::optional<QString> text);
    void showProgress(const services::BackupProgress& progress);
    void refresh();
    ProgressRelay progressRelay();
    CancelToken startCancellable();
    // Saves the finished backup where the user chooses; true when a file was written.
    QCoro::Task<> offerBackup(QString file);

    AppState* app_;
    std::optional<QString> busyText_;
    std::optional<services::BackupProgress> progress_;
    std::optional<CancelToken> cancel_;
    QProgressBar* bar_;
    QLabel* lastBackup_;
    QList<QAbstractButton*> actions_;
    QLabel* busyLabel_;
    QPushButton* cancelButton_;
    AppDropdown* reminder_;
    QCheckBox* notify_;
};

// Deletes the file, or the folder with everything in it, when it exists; failures are ignored.
void deleteQuietly(const QString& path);

} // namespace ui
