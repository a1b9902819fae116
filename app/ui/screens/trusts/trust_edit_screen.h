#pragma once

#include "app/data/repository.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class AppState;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace models {
class TableItemKind;
}

namespace ui {

class AppBar;
class DateTextField;
class DocumentsSection;
class ItemRowsModel;
class RowsView;

// Creates or edits one trust: its exact name, date, trustees and notes; lists the items
// registered to it and deletes it with undo. With returnId (the item form's "New trust") the
// first save closes the page and hands back the new id; otherwise a new trust stays open after
// its first save so that its document can be attached.
class TrustEditScreen : public Page {
    Q_OBJECT
public:
    // Shown in place of the form when the trust could not be read.
    static inline const QString unreadableSentence = QStringLiteral("This trust could not be read.");

    TrustEditScreen(AppState& state, std::optional<QString> trustId, bool returnId, QWidget* parent = nullptr);

    QCoro::Task<bool> mayLeave() override;

    bool isLoaded() const { return loaded_; }
    bool isDirty() const { return dirty_; }
    const std::optional<QString>& trustId() const { return id_; }
    // The items registered to the trust.
    RowsView* itemsView() const { return itemsView_; }

    // The record the page saves: every key it edits, with none for an emptied field.
    data::Record record() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadItems();
    QCoro::Task<> save();
    QCoro::Task<> remove();
    void addTrustee(const QString& name);
    void markDirty();
    void showState();
    // Tab meets the trustee rows where they stand, though they are made after what follows them.
    void orderTabs();
    QCoro::Task<> openItem(const models::TableItemKind* kind, QString id);

    AppState& state_;
    std::optional<QString> id_;
    bool returnId_;
    AppBar* bar_;
    QToolButton* delete_;
    QPushButton* save_;
    QProgressBar* progress_;
    QVBoxLayout* column_;
    QWidget* form_;
    QLineEdit* name_;
    QLabel* nameError_;
    DateTextField* date_;
    std::optional<QDateTime> trustDate_;
    QVBoxLayout* trusteeRows_;
    QPushButton* addName_;
    std::vector<QLineEdit*> trustees_;
    QPlainTextEdit* notes_;
    QLabel* afterSaving_;
    QVBoxLayout* documentsSlot_;
    DocumentsSection* documents_ = nullptr;
    QWidget* registered_;
    QVBoxLayout* registeredColumn_;
    QLabel* noItems_;
    ItemRowsModel* items_;
    RowsView* itemsView_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool saving_ = false;
    bool focusedOnce_ = false;
};

} // namespace ui
