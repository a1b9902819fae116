#pragma once

#include "app/data/record.h"
#include "app/data/tables/documents.h"
#include "app/data/tables/photos.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/util/cancel_token.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class AppState;

namespace ui {

class BusyButton;

// The photos a sheet starts with: the first four marked for reports; when none is marked, the
// first four after putting serial-number photos first and the cover next, list order kept within.
QSet<QString> defaultPhotoPicks(const std::vector<data::Photo>& photos);

// The kinds the item sheet is offered for: firearm, suppressor, bow, accessory.
const std::vector<const models::ItemKind*>& itemReportKinds();

// One item of the sheet: what was read for it when the screen opened, and the user's picks.
struct SheetItem {
    const models::ItemKind* kind = nullptr;
    data::Record record; // a trust-owned one carries "trustName"
    std::vector<data::Photo> photos;
    std::vector<data::ItemDocument> documents;
    data::RecordList linkedAccessories;
    std::optional<QString> linkedTitle;
    QSet<QString> photoPicks;
    QSet<QString> pagePicks;

    QString id() const { return record.value(QStringLiteral("id")).toString(); }
};

// The item record sheet of one item or several: per item the photos on the sheet (at most four)
// and the documents added as extra pages, two options, and "Create PDF", which stores the picks
// on the photos and documents and opens the PDF on the output screen.
class ItemSheetScreen : public Page {
    Q_OBJECT
public:
    static constexpr int photoLimit = 4;
    static inline const QString failureSentence =
        QStringLiteral("The item sheet could not be created. Try again, or leave out the attached documents.");
    static inline const QString photoLimitSentence = QStringLiteral("Up to 4 photos fit on the sheet. Untick one first.");

    ItemSheetScreen(AppState& state, QList<PickedItem> items, QWidget* parent = nullptr);
    // Stops a sheet still being made: its result would be dropped.
    ~ItemSheetScreen() override;

    bool isLoaded() const { return !loading_; }
    bool isBusy() const { return busy_; }
    const std::vector<SheetItem>& items() const { return items_; }

    // Tapping a photo: chosen ones are unchosen; another is chosen while fewer than four are.
    void togglePhoto(std::size_t item, const QString& photoId);
    QCoro::Task<> create();

private:
    QCoro::Task<> load();
    void showChoices();
    QWidget* choicesOf(std::size_t index);
    void refreshItem(std::size_t index);
    void setBusy(bool busy);

    // The widgets of one item whose look follows its picks.
    struct ChoiceWidgets {
        QLabel* photosHeading = nullptr;
        QLabel* subtitle = nullptr;
        std::vector<std::pair<QString, QWidget*>> picks; // photo id, its pick
    };

    AppState& state_;
    QList<PickedItem> picked_;
    std::vector<SheetItem> items_;
    std::vector<ChoiceWidgets> widgets_;
    QVBoxLayout* column_;
    QWidget* progress_;
    QCheckBox* includeLinked_ = nullptr;
    QCheckBox* mask_ = nullptr;
    BusyButton* create_ = nullptr;
    bool loading_ = true;
    bool busy_ = false;
    // The cancel of the sheet being made: its dialog's Cancel, or the page going.
    CancelToken creating_;
};

// Pushes the item sheet of the items and completes when it is closed.
QCoro::Task<> createItemSheets(QWidget* context, QList<PickedItem> items);

} // namespace ui
