#pragma once

#include "app/services/backup/backup_merge_apply.h"
#include "app/services/backup/opened_backup.h"
#include "app/ui/shell/navigator.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ConflictCardsModel;
class RowsView;
class SideRowsModel;
struct RestoreChoiceRows;
struct SideRow;

// "Use this backup": compares an opened backup with the collection, lets the user choose a side
// for every difference and then merge, put back only the missing photos, or replace the whole
// collection. Closes with true after an action succeeded.
//
// However many records differ, the window stays responsive: the plan is made on the database
// worker and what the page shows of it on another worker; the cards of the differences and the
// lists of records on one side are models whose views make only the rows in sight (a card's
// choice is a widget on the cards in sight only); a choice, or one for all of a kind, changes a
// flag per conflict; a merge and a replace run on workers, show how far they have come, and give
// the memory they freed back to the system once the collection's screens have read it again.
class RestoreChoiceScreen : public Page {
    Q_OBJECT
public:
    explicit RestoreChoiceScreen(services::OpenedBackup opened, QWidget* parent = nullptr);
    // The backup's rows, the plan and the page's rows, each as large as the collection, are let go
    // of on a worker and the memory given back to the system.
    ~RestoreChoiceScreen() override;

    QCoro::Task<> load();
    QCoro::Task<> merge();
    QCoro::Task<> replace();
    QCoro::Task<> repairPhotos();

    const std::shared_ptr<const services::BackupMergePlan>& plan() const { return plan_; }
    // The choices made so far, by choice key.
    services::MergeChoices choices() const;
    const std::optional<QString>& errorText() const { return error_; }
    bool isBusy() const { return busy_; }
    // Stores the choice for every conflict of the kind.
    void chooseAll(services::MergeDifference kind, services::MergeChoice choice);
    // Stores the choice for the conflict at that place in the plan.
    void choose(int conflict, services::MergeChoice choice);

    // While a replace writes its safety copy, Escape stops it (as its Cancel does); while any
    // action runs, the page stays.
    QCoro::Task<bool> mayLeave() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter saves the merge once it can be saved.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One kind of difference: its heading, the buttons for all (none for "Details differ") and
    // its cards.
    struct Group {
        QWidget* box = nullptr;
        QPushButton* keepAll = nullptr;
        QPushButton* useAll = nullptr;
        ConflictCardsModel* model = nullptr;
        RowsView* cards = nullptr;
    };

    // Lays out what the plan (or the error) gives, once it has come.
    void showPlan();
    void showError();
    void addRepairCard(QVBoxLayout* column);
    void addSideList(QVBoxLayout* column, const QString& title, const QString& name, const std::vector<SideRow>& rows);
    void addGroup(QVBoxLayout* column, services::MergeDifference kind);
    QWidget* makeChoice(services::MergeDifference kind, const QModelIndex& index);
    // Brings the choices on the cards in sight, and "Save merge", up to date.
    void showChoices();
    void setBusy(bool busy);
    // The bar and line of a running merge or replace; hidden with none.
    void showJob(const std::optional<QString>& line);
    ProgressRelay jobRelay();
    void close(bool done);
    // Closes with true after a successful action and then shows the message.
    void closeSaying(const QString& message);

    services::OpenedBackup opened_;
    std::shared_ptr<const services::BackupMergePlan> plan_;
    std::shared_ptr<const RestoreChoiceRows> rows_;
    int missingPictures_ = 0;
    // The choice of each conflict, by its place in the plan, and how many have one.
    std::vector<std::optional<services::MergeChoice>> chosen_;
    int chosenCount_ = 0;
    std::optional<QString> error_;
    bool busy_ = false;
    bool loadStarted_ = false;

    QVBoxLayout* column_;
    QWidget* loading_;
    QWidget* content_ = nullptr;
    QPushButton* repair_ = nullptr;
    std::array<Group, 3> groups_;
    std::vector<SideRowsModel*> sideModels_;
    QWidget* bottomBar_;
    QPushButton* saveMerge_;
    QPushButton* replace_;
    QProgressBar* jobBar_;
    QLabel* jobText_;
    // Shown while the safety copy of a replace is written; stops it.
    QPushButton* cancelReplace_;
    CancelToken replaceCancel_;
};

} // namespace ui
