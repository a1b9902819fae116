#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/services/csv/column_matching.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/import_plan.h"
#include "app/ui/shell/navigator.h"
#include "app/util/cancel_token.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {

class AppDropdown;
class BusyButton;
class FlowLayout;
class ImportPreviewList;

// The preview of one CSV import: how the file's columns match the kind's fields (the user may
// change that, the fill-down of blank cells and the shotgun guess), what each row would do, and
// the one button that writes it. Closes with the summary "Imported N rows." after an import;
// going back writes nothing.
class CsvImportScreen : public Page {
    Q_OBJECT
public:
    // The preview shows at most this many rows.
    static constexpr int previewLimit = 300;
    // A plan weighs the file's rows against the collection's records: beyond this many of the two
    // together it is made off the UI thread.
    static constexpr int quickPlanRows = 1000;

    CsvImportScreen(const models::TableItemKind& kind, QString fileName, services::csv::CsvRow headers,
                    services::csv::CsvRows rows, data::RecordList existing, Clock clock = systemClock(),
                    QWidget* parent = nullptr);
    ~CsvImportScreen() override;

    const services::csv::ImportPlan& plan() const { return plan_; }
    const services::csv::ColumnMapping& mapping() const { return mapping_; }
    const QSet<int>& fillDown() const { return fillDown_; }
    bool isPlanning() const { return planning_; }
    bool isBusy() const { return busy_; }

    // A column's field, "id" or none; another column that held the same choice loses it.
    void setMapping(int column, std::optional<QString> choice);
    void setFillDown(int column, bool on);
    void setInferTypes(bool on);
    // The action whose rows the preview shows (none: every row); the same action again clears it.
    void toggleActionFilter(services::csv::ImportAction action);
    void toggleInferredFilter();
    void clearFilter();

    // Writes the plan and closes with the summary; a failure keeps the screen and says so.
    QCoro::Task<> apply();

protected:
    // The keyboard starts on the import button.
    void showEvent(QShowEvent* event) override;

private:
    struct Filter {
        std::optional<services::csv::ImportAction> action;
        bool inferred = false;
    };

    void buildColumns(QVBoxLayout* column);
    void replan();
    QCoro::Task<> planOffThread(int generation);
    void showPlan();
    void refreshColumns();
    void refreshChips();
    void refreshMatchNotes();
    void refreshPreview();
    void refreshButton();
    void setBusy(bool busy);
    // Whether the filter lets the plan's row at that position through.
    bool passes(size_t row) const;
    // The title of the record the row would write.
    QString titleOf(const services::csv::ImportRow& row) const;

    const models::TableItemKind& kind_;
    QString fileName_;
    services::csv::CsvRow headers_;
    services::csv::CsvRows rows_;
    std::shared_ptr<const data::RecordList> existing_;
    Clock clock_;
    // Positions in existing_ by record id, made when an update row is first shown.
    mutable QHash<QString, qsizetype> existingById_;

    services::csv::ColumnMapping mapping_;
    QSet<int> fillDown_;
    services::csv::ImportPlan plan_;
    bool inferTypes_ = true;
    // The shotgun switch changed: an inferred filter left with no rows is cleared.
    bool inferSwitched_ = false;
    Filter filter_;
    bool planning_ = false;
    bool busy_ = false;
    bool focusedOnce_ = false;
    int generation_ = 0;
    std::optional<CancelToken> cancel_; // while an import runs

    QWidget* chips_;
    FlowLayout* chipRow_;
    QCheckBox* inferSwitch_ = nullptr;
    QLabel* opticsLine_;
    QLabel* notMatchedLine_;
    std::vector<AppDropdown*> fieldChoices_;
    std::vector<QCheckBox*> fillDownBoxes_;
    QLabel* previewTitle_;
    ImportPreviewList* preview_;
    QLabel* moreRows_;
    QWidget* progressRow_;
    QProgressBar* progressBar_;
    BusyButton* importButton_;
};

} // namespace ui
