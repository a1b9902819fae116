#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/data/tables/round_logs.h"
#include "app/models/item_kind.h"
#include "app/services/round_log_service.h"
#include "app/services/suggestions_offered.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QVBoxLayout;

namespace ui {

class AmmoSourcePicker;
class BusyButton;
class DateTextField;
class FieldFrame;
class SuggestField;

// Logs rounds fired with a firearm or suppressor ("Add rounds"), taken from a lot or from
// ammunition typed in by hand, or changes the rounds, date and note of an entry ("Change ammo
// used"). Every write is one call of the round-log service; a sentence the service gives is shown
// in the error line and the screen stays open with what was typed. It closes after a save.
class RoundLogEntryScreen : public Page {
    Q_OBJECT
public:
    RoundLogEntryScreen(AppState& state, const models::TableItemKind& kind, data::Record item,
                        std::optional<data::RoundLog> existing = std::nullopt, QWidget* parent = nullptr);
    ~RoundLogEntryScreen() override;

    bool isEditing() const { return existing_.has_value(); }
    bool isLoaded() const { return lots_.has_value(); }
    bool isBusy() const { return busy_; }
    const std::optional<QString>& errorText() const { return error_; }
    const std::optional<QString>& source() const { return source_; }
    // The values the brand and load fields of new ammunition offer.
    const QStringList& brandOptions() const { return brandOptions_; }
    const QStringList& loadOptions() const { return loadOptions_; }
    // Today at noon, by the screen's clock.
    QDateTime today() const;

    QString previewText() const;
    // The stock preview; none when there is none.
    std::optional<QString> stockPreviewText() const;

    QLineEdit* roundsField() const { return rounds_; }
    AmmoSourcePicker* picker() const { return picker_; }
    BusyButton* saveButton() const { return save_; }

    // Picks the source as a tap in the picker does.
    void pickSource(const QString& value);
    QCoro::Task<> save();

    QCoro::Task<bool> mayLeave() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void showSource();
    void refresh();
    void setError(std::optional<QString> error);
    void setBusy(bool busy);
    void chainTabOrder();
    std::optional<qint64> amount() const;
    qint64 delta() const;
    std::optional<data::Record> pickedLot() const;
    data::Record newDetails() const;
    QString notesText() const;
    QCoro::Task<> saveNewAmmo(qint64 rounds);
    // Runs one write: busy while it runs; closes the screen after it, or says why it failed.
    QCoro::Task<> run(std::function<QCoro::Task<>()> write);
    void closeSaved();

    AppState& state_;
    const models::TableItemKind& kind_;
    data::Record item_;
    std::optional<data::RoundLog> existing_;
    std::optional<QDateTime> date_;
    std::optional<QString> source_;
    std::optional<data::RecordList> lots_;
    std::optional<data::Record> entryLot_;
    QStringList brandOptions_;
    QStringList loadOptions_;
    services::Suggestions brandOffered_;
    services::Suggestions loadOffered_;
    bool busy_ = false;
    bool focusedOnce_ = false;
    std::optional<QString> error_;

    QWidget* content_ = nullptr;
    QLineEdit* rounds_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* stockPreview_ = nullptr;
    DateTextField* dateField_ = nullptr;
    QVBoxLayout* sourceColumn_ = nullptr;
    QProgressBar* loading_ = nullptr;
    bool readFailed_ = false; // the lots could not be read
    AmmoSourcePicker* picker_ = nullptr;
    QWidget* newAmmoFields_ = nullptr;
    QLineEdit* newCaliber_ = nullptr;
    SuggestField* newBrand_ = nullptr;
    QLineEdit* newGrain_ = nullptr;
    SuggestField* newLoad_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* errorLine_ = nullptr;
    BusyButton* save_ = nullptr;
};

// Pushes the entry screen for a new entry, or for changing existing, and completes when it closes.
QCoro::Task<> openRoundLogEntry(QWidget* context, AppState& state, const models::TableItemKind& kind,
                                data::Record item, std::optional<data::RoundLog> existing = std::nullopt);

} // namespace ui
