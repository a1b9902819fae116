#pragma once

#include <QCoroTask>
#include <QFutureWatcher>
#include <QSet>
#include <QWidget>

#include <map>
#include <memory>

class AppState;
class QListView;
class QModelIndex;
class QStackedLayout;

namespace models {
class TableItemKind;
}
namespace services {
class AttentionWatch;
}

namespace ui {

struct AttentionList;
class AttentionListModel;

// The Notifications tab: the reminders card while reminders are off, then a list of the items
// due, due soon and never cleaned with "Mark cleaned", and the ammunition lots at or below their
// alert. Follows the live attention pair, made again when the default cleaning interval changes;
// each pair is grouped and laid out on a worker and handed to the list's model. The list paints
// its rows and makes the buttons of the cleaning rows in view only.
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

    QListView* listView() const { return list_; }
    AttentionListModel* model() const { return model_; }
    // The cleaning rows' button widgets made since the screen was built.
    int rowWidgetsMade() const { return rowWidgetsMade_; }

signals:
    // The number of items that need attention, at every new pair.
    void attentionCounted(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void layOut();
    void showList(std::shared_ptr<const AttentionList> list);
    void showPage();
    QWidget* makeRemindersCard();
    // A low-ammo row opens its lot, clicked or with Enter or Space; false for any other row.
    bool openLot(const QModelIndex& index);
    // Buttons on the cleaning rows in view, none on the others.
    void placeRowWidgets();
    void dropRowWidgets();
    // While the row is still the model's.
    void dropRowWidget(int row, QWidget* widget);
    QWidget* makeRowButtons(const models::TableItemKind* kind, const QString& id);
    // Pushes the item's detail page.
    void openItem(const models::TableItemKind& kind, const QString& id);

    AppState& state_;
    QStackedLayout* pages_;
    QWidget* waiting_;
    QWidget* failedLabel_;
    QWidget* progress_;
    QWidget* content_;
    QWidget* card_;
    QListView* list_;
    AttentionListModel* model_;
    std::unique_ptr<services::AttentionWatch> watch_;
    QFutureWatcher<std::shared_ptr<const AttentionList>> layingOut_;
    bool readFailed_ = false; // the watch's last read failed and no pair came since
    QSet<QString> marking_;
    // The button widgets by row, on the rows in view.
    std::map<int, QWidget*> rowWidgets_;
    int rowWidgetsMade_ = 0;
};

} // namespace ui
