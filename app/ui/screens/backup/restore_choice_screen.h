#pragma once

#include "app/services/backup/backup_merge_apply.h"
#include "app/services/backup/opened_backup.h"
#include "app/ui/shell/navigator.h"
#include "app/util/cancel_token.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace ui {

// "Use this backup": compares an opened backup with the collection, lets the user choose a side
// for every difference and then merge, put back only the missing photos, or replace the whole
// collection. Closes with true after an action succeeded.
class RestoreChoiceScreen : public Page {
    Q_OBJECT
public:
    explicit RestoreChoiceScreen(services::OpenedBackup opened, QWidget* parent = nullptr);
    // The backup's rows and the plan, each as large as the collection, are let go of on a worker
    // and the memory given back to the system.
    ~RestoreChoiceScreen() override;

    QCoro::Task<> load();
    QCoro::Task<> merge();
    QCoro::Task<> replace();
    QCoro::Task<> repairPhotos();

    const std::optional<services::BackupMergePlan>& plan() const { return plan_; }
    const services::MergeChoices& choices() const { return choices_; }
    const std::optional<QString>& errorText() const { return error_; }
    bool isBusy() const { return busy_; }
    // Stores the choice for every conflict of the kind.
    void chooseAll(services::MergeDifference kind, services::MergeChoice choice);
    void choose(const services::BackupConflict& conflict, services::MergeChoice choice);

protected:
    void showEvent(QShowEvent* event) override;
    // Enter saves the merge once it can be saved.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void redraw();
    void setBusy(bool busy);
    void addPlan(QVBoxLayout* column);
    void addSideList(QVBoxLayout* column, const QString& title, const std::vector<services::BackupSideRecord>& records);
    void addConflictCard(QVBoxLayout* column, const services::BackupConflict& conflict, int index);
    void close(bool done);
    // Closes with true after a successful action and then shows the message.
    void closeSaying(const QString& message);

    services::OpenedBackup opened_;
    std::optional<services::BackupMergePlan> plan_;
    int missingPictures_ = 0;
    services::MergeChoices choices_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool loadStarted_ = false;
    QSet<QString> openLists_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QWidget* bottomBar_;
    QPushButton* saveMerge_;
    QPushButton* replace_;
    // Shown while the safety copy of a replace is written; stops it.
    QPushButton* cancelReplace_;
    CancelToken replaceCancel_;
};

} // namespace ui
