#pragma once

#include "app/data/record.h"
#include "app/models/bill_of_sale_data.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;
class AppState;

namespace ui {

class BusyButton;
class DateTextField;
class ReasonChips;

// The items of a sale: the first item and the further ones in order; with two or more, an
// accessory linked to one of the others is left out (it is listed under that item instead).
QList<PickedItem> groupSaleItems(PickedItem first, const QList<PickedItem>& further);

// The seven text fields of a seller or buyer, in the order of PartyInfo.
struct PartyFields {
    std::array<QWidget*, 7> fields{};

    models::PartyInfo value() const;
    void fill(const models::PartyInfo& party);
};

// The bill of sale form for one item or several sold together: sale details, seller and buyer,
// options, and the save-back of the sale onto the items. "Create PDF" stores or forgets the
// seller, builds the document, writes the sale back when asked and opens the PDF.
class BillOfSaleScreen : public Page {
    Q_OBJECT
public:
    static inline const QString dateSentence = QStringLiteral("Enter the date of sale as MM/DD/YYYY");
    static inline const QString priceSentence = QStringLiteral("Enter the price as a number, e.g. 650");
    static inline const QString failureSentence = QStringLiteral("The PDF could not be created. Please try again.");

    BillOfSaleScreen(AppState& state, PickedItem first, QList<PickedItem> further = {}, QWidget* parent = nullptr);

    const QList<PickedItem>& items() const { return items_; }
    bool isBusy() const { return busy_; }
    // The opening reads (linked accessories, saved seller) have finished.
    bool isReady() const { return accessoriesRead_ && sellerRead_; }
    const std::optional<QString>& savedMessage() const { return savedMessage_; }

    QCoro::Task<> generate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool multi() const { return items_.size() >= 2; }
    QCoro::Task<> loadAccessories();
    QCoro::Task<> loadSeller();
    void buildItems(QVBoxLayout* column);
    void buildSale(QVBoxLayout* column);
    PartyFields buildParty(QVBoxLayout* column, const QString& prefix);
    void buildOptions(QVBoxLayout* column);
    void refresh();
    void setBusy(bool busy);
    models::BillOfSaleData saleData(bool mask) const;
    std::vector<models::SaleLine> saleLines(bool mask) const;

    AppState& state_;
    QList<PickedItem> items_;
    QMap<QString, data::RecordList> accessories_;
    std::vector<QLineEdit*> itemPrices_;
    std::vector<QLabel*> accessoryLines_;
    DateTextField* date_ = nullptr;
    std::optional<QDateTime> saleDate_;
    QLineEdit* location_ = nullptr;
    QLineEdit* price_ = nullptr;
    QWidget* priceRow_ = nullptr;
    QLabel* total_ = nullptr;
    QWidget* totalRow_ = nullptr;
    QRadioButton* perItem_ = nullptr;
    QLineEdit* payment_ = nullptr;
    QPlainTextEdit* alsoIncluded_ = nullptr;
    QLineEdit* ffl_ = nullptr;
    QPlainTextEdit* otherTerms_ = nullptr;
    PartyFields seller_;
    PartyFields buyer_;
    QCheckBox* rememberSeller_ = nullptr;
    QCheckBox* listAccessories_ = nullptr;
    QCheckBox* agreement_ = nullptr;
    QPlainTextEdit* agreementText_ = nullptr;
    QCheckBox* witness_ = nullptr;
    QCheckBox* notary_ = nullptr;
    QCheckBox* mask_ = nullptr;
    QCheckBox* saveToItems_ = nullptr;
    ReasonChips* reasons_ = nullptr;
    std::optional<QString> reason_ = QStringLiteral("Sold");
    QFrame* savedCard_ = nullptr;
    QLabel* savedText_ = nullptr;
    BusyButton* create_ = nullptr;
    QMap<QString, QString> savedDocuments_;
    std::optional<QString> savedMessage_;
    bool savedSellerExisted_ = false;
    bool accessoriesRead_ = false;
    bool sellerRead_ = false;
    bool busy_ = false;
    bool focusedOnce_ = false;
};

// Pushes the bill of sale for the items and completes when it is closed.
QCoro::Task<> openBillOfSale(QWidget* context, PickedItem first, QList<PickedItem> further = {});

} // namespace ui
