#pragma once

#include "app/ui/screens/home/attention_list_model.h"
#include "app/ui/widgets/rows_view.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QSet>
#include <QWidget>

#include <memory>

class AppState;
class QModelIndex;
class QStackedLayout;

namespace models {
class TableItemKind;
}
namespace services {
class AttentionWatch;
}

namespace ui {

// The Notifications tab: the reminders card while reminders are off, then a list of the items
// due, due soon and never cleaned with "Mark cleaned", and the ammunition lots at or below their
// alert. Follows the live attention pair, made again when the default cleaning interval changes.
// Each pair is counted on a worker for the badge and, apart, grouped and laid out on a worker,
// its wrapped texts measured there at the list's width (again at every new width), and handed to
// the list's model. The list (a RowsView) paints its rows and has the buttons of the cleaning rows
// in sight only; a low-ammo row opens its lot. Tab from the list goes to the buttons of the
// current row, or of the first cleaning row below it. "Mark cleaned" pressed hands the focus to
// the next row's button, or to the list when none is left, and the focus stays on its button,
// kept in sight, while new rows come.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString markFailedSentence = QStringLiteral("That could not be saved. Please try again.");
    static inline const QString turnOnFailedSentence =
        QStringLiteral("Notifications could not be turned on for this computer.");

    explicit NotificationsScreen(AppState& state, QWidget* parent = nullptr);
    ~NotificationsScreen() override;

    // The list shows a pair.
    bool hasPair() const;
    QCoro::Task<> markCleaned(const models::TableItemKind* kind, QString id);

    RowsView* listView() const { return list_; }
    AttentionListModel* model() const { return model_; }

signals:
    // The number of items that need attention, at every new pair, counted on a worker ahead of
    // the pair's list.
    void attentionCounted(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void layOut();
    void showList(AttentionShown shown);
    void showPage();
    // The rows' width now; the texts are measured again when it is not the one they were for.
    int rowWidth() const;
    void followWidth();
    void showHeights(WrappedHeights heights);
    QWidget* makeRemindersCard();
    // A low-ammo row opens its lot, clicked or with Enter or Space.
    void openLot(const QModelIndex& index);
    // The buttons of a cleaning row; none for the other rows.
    QWidget* makeRowButtons(const QModelIndex& index);
    // The row of the button with the focus, which rows coming or growing above it may push out of
    // sight, is brought back into sight.
    void keepFocusedRowInSight(const QPersistentModelIndex& row);
    // The row of the item's cleaning entry below row; -1 when there is none.
    int nextCleaningRow(int row, const QString& id) const;
    // Before Tab leaves the list from a row without buttons (a header, a note, a low-ammo row):
    // the next cleaning row becomes the current row, in sight, for the list hands Tab to the
    // current row's buttons.
    void makeNextButtonsCurrent();
    void pressMarkCleaned(const models::TableItemKind* kind, const QString& id);
    // Pushes the item's detail page.
    void openItem(const models::TableItemKind& kind, const QString& id);

    AppState& state_;
    QStackedLayout* pages_;
    QWidget* waiting_;
    QWidget* failedLabel_;
    QWidget* progress_;
    QWidget* content_;
    QWidget* card_;
    RowsView* list_;
    AttentionListModel* model_;
    std::unique_ptr<services::AttentionWatch> watch_;
    QFutureWatcher<int> counting_;
    QFutureWatcher<AttentionShown> layingOut_;
    QFutureWatcher<WrappedHeights> measuring_;
    bool readFailed_ = false; // the watch's last read failed and no pair came since
    QSet<QString> marking_;
};

} // namespace ui
