#pragma once

#include <QCoroTask>
#include <QScrollArea>
#include <QSet>

#include <functional>
#include <memory>

class AppState;
class QVBoxLayout;

namespace data {
class Record;
}

namespace models {
class TableItemKind;
}
namespace services {
class AttentionWatch;
struct CleaningEntry;
}

namespace ui {

// The Notifications tab: the reminders card while reminders are off, the items due, due soon and
// never cleaned with "Mark cleaned", and the ammunition lots at or below their alert. Follows the
// live attention pair, made again when the default cleaning interval changes.
class NotificationsScreen : public QScrollArea {
    Q_OBJECT
public:
    static inline const QString markFailedSentence = QStringLiteral("That could not be saved. Please try again.");
    static inline const QString turnOnFailedSentence =
        QStringLiteral("Notifications could not be turned on for this computer.");

    explicit NotificationsScreen(AppState& state, QWidget* parent = nullptr);
    ~NotificationsScreen() override;

    bool hasPair() const;
    QCoro::Task<> markCleaned(services::CleaningEntry entry);

signals:
    // The number of items that need attention, at every new pair.
    void attentionCounted(int count);

private:
    void follow();
    void rebuild();
    void addRemindersCard();
    void addHeader(const QString& title, const QString& note = {});
    void addNote(const QString& text);
    void addCleaningRow(const services::CleaningEntry& entry, const QDateTime& today);
    void addLowLotRow(const data::Record& lot);
    // Pushes the item's detail page.
    void openItem(const models::TableItemKind& kind, const QString& id);

    AppState& state_;
    QWidget* canvas_;
    QVBoxLayout* column_ = nullptr;
    std::unique_ptr<services::AttentionWatch> watch_;
    bool readFailed_ = false; // the watch's last read failed and no pair came since
    QSet<QString> marking_;
};

} // namespace ui
