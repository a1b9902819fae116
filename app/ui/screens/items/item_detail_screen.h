#pragma once

#include "app/data/live_query.h"
#include "app/data/photo_repository.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"
#include "app/services/item_actions.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"
#include "app/ui/shell/navigator.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class AppState;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui {

class ActionsMenuButton;
class AmmoAdjustPanel;
class AppBar;
class ArchiveBanner;
class DocumentsSection;
class MergeLotCard;
class RoundLogSection;
class TapAwayListener;
struct DetailBodyEntry;
struct DetailFieldRow;

// The page of one item of any kind. It follows the record live and is the place of every
// single-item action: edit, archive and restore, mark cleaned, duplicate, merge a lot, add
// photos and delete.
class ItemDetailScreen : public Page {
    Q_OBJECT
public:
    // Shown in place of the item when it could not be read.
    static inline const QString unreadableSentence = QStringLiteral("This item could not be read.");

    ItemDetailScreen(AppState& state, const models::TableItemKind& kind, QString id, QWidget* parent = nullptr);
    ~ItemDetailScreen() override;

    const QString& itemId() const { return id_; }
    const models::TableItemKind& kind() const { return kind_; }
    // The record as shown: the delivered one with its trust's name; none while missing.
    std::optional<data::Record> displayed() const;
    bool isBusy() const { return busy_; }
    // How many times the body has been built or brought up to date: a write the page does not
    // show does neither.
    int bodyBuilds() const { return bodyBuilds_; }
    // Whether the page shows the first delivery of the record.
    bool isLoaded() const;
    bool offersArchiveUndo() const { return archiveUndo_.has_value(); }
    bool offersCleanedUndo() const { return cleanedUndo_.has_value(); }
    ActionsMenuButton* actionsMenu() const { return menu_; }
    // The mode of the lot's open adjust panel; none while it is closed.
    std::optional<AmmoAdjustMode> adjustMode() const { return adjustMode_; }
    AmmoAdjustPanel* adjustPanel() const;

    QCoro::Task<> deleteItem();
    QCoro::Task<> archive();
    QCoro::Task<> undoArchive();
    QCoro::Task<> restore();
    QCoro::Task<> saveReason(std::optional<QString> reason);
    QCoro::Task<> markCleaned();
    QCoro::Task<> undoCleaned();
    QCoro::Task<> setFavorite(bool value);
    QCoro::Task<> dismissLostBanner();
    QCoro::Task<> addPhotos();
    QCoro::Task<> edit();
    QCoro::Task<> duplicate();
    QCoro::Task<> addAccessory();
    QCoro::Task<> mergeInto(data::Record target);

private:
    // What the body shows of the stored data: a delivery that changes none of it builds nothing,
    // and one that changes only a list's section rebuilds that section alone.
    struct Shown {
        bool loaded = false;
        bool readFailed = false;
        std::optional<data::Record> record;
        bool lostNoticeDismissed = false;
        bool darkTheme = false;
        data::PhotoList photos;
        data::RecordList linked;
        std::vector<data::CleaningLog> history;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    // A delivery (or a change of the application's state) asks for a look once the deliveries
    // already waiting have been taken: many writes in a row cost one look, not one body each.
    void followSoon();
    void follow();
    void rebuild();
    // Brings the body up to date in place with a new delivery of the record it shows.
    void showRecord();
    // Puts a freshly built section where the old one was in the body.
    void replaceSection(QPointer<QWidget>& section, QWidget* fresh);
    void refreshPhotoStrip();
    void refreshCleaningSection();
    void refreshMenu(const std::optional<data::Record>& record);
    QWidget* buildBody(const data::Record& record);
    std::vector<DetailBodyEntry> bodyEntries(const data::Record& record);
    QWidget* missingBody() const;

    // The entries of the body, each its own piece.
    QWidget* deleteCard(const data::Record& record);
    QWidget* lostBanner(const data::Record& record);
    QWidget* mergeCard(const data::Record& record);
    QWidget* archiveBanner(const data::Record& record);
    QWidget* photoStrip();
    QWidget* trustBadge(const data::Record& record);
    QWidget* countRow(const data::Record& record);
    void showCount(QWidget* row, const data::Record& record);
    QWidget* favouriteSwitch(const data::Record& record);
    QWidget* lowStockCard();
    void addFieldRows(std::vector<DetailBodyEntry>& entries, const data::Record& record);
    DetailBodyEntry linkEntry(const DetailFieldRow& row, const data::Record& record);
    QWidget* linkRow(const DetailFieldRow& row, const data::Record& record);
    QWidget* linkedSection(bool archived);
    QWidget* cleaningSection();
    void lookUpLinkTitle(const data::Record& record);

    // The lot's adjust panel follows adjustMode_ once the event under way is done, so a tap away
    // and a press on the count control in the same click leave the panel open in the new mode.
    void setAdjustMode(std::optional<AmmoAdjustMode> mode);
    void applyAdjustMode();

    void openPage(const models::TableItemKind& kind, const QString& id);
    void setBusy(bool busy);

    AppState& state_;
    const models::TableItemKind& kind_;
    QString id_;

    std::unique_ptr<data::LiveQuery<std::optional<data::Record>>> row_;
    std::unique_ptr<data::LiveQuery<data::PhotoList>> photos_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> linked_;
    std::unique_ptr<data::LiveQuery<std::vector<data::CleaningLog>>> history_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> trusts_;
    QMap<QString, QString> trustNames_;

    bool busy_ = false;
    bool readFailed_ = false; // the last read of the item failed
    bool confirmingDelete_ = false;
    bool showMergeCard_ = false;
    bool markingCleaned_ = false;
    // How many presses of "Add photo" are adding their pictures; each press picks and adds its own.
    int photosBeingAdded_ = 0;
    std::optional<AmmoAdjustMode> adjustMode_;
    bool adjustPending_ = false;
    std::optional<services::UndoSnapshot> archiveUndo_;
    std::optional<services::MarkCleanedResult> cleanedUndo_;
    // The linked item's title of an accessory's link row, kept while a new lookup runs.
    std::optional<QString> linkTitle_;
    QString linkTitleFor_;

    AppBar* appBar_ = nullptr;
    QPushButton* editButton_ = nullptr;
    ActionsMenuButton* menu_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // Holds the body of the last redraw inside the scroll area.
    QVBoxLayout* bodySlot_ = nullptr;
    // The column of the body's entries while it shows the record; none on the missing body.
    QVBoxLayout* bodyColumn_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    TapAwayListener* tapAway_ = nullptr;
    QPointer<AmmoAdjustPanel> adjustPanel_;
    QPointer<ArchiveBanner> banner_;
    QPointer<MergeLotCard> mergeCard_;
    QPointer<DocumentsSection> documents_;
    QPointer<RoundLogSection> roundLog_;
    // The sections of the body that follow a list of their own.
    QPointer<QWidget> photoStrip_;
    QPointer<QWidget> linkedSection_;
    QPointer<QWidget> cleaningSection_;
    Shown shown_;
    QTimer followTimer_;
    int bodyBuilds_ = 0;
};

} // namespace ui
