#pragma once

#include "app/services/backup/backup_merge_apply.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/backup/restore_choice_rows.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QRadioButton;

namespace ui {

// The cards of one kind of difference, one row each, in plan order; the cards themselves are
// held by the page (the rows point at them), made once when the plan is shown.
class ConflictCardsModel : public IdRowsModel<const ConflictCard*> {
    Q_OBJECT
public:
    // "conflict-" and the conflict's place in the plan.
    static constexpr int nameRole = Qt::UserRole + 1;
    // The differing fields, each as "label", "This device: …" and "Backup: …" on three lines.
    static constexpr int differencesRole = Qt::UserRole + 2;
    // The line under the title that tells the card apart, as painted; empty without one.
    static constexpr int secondLineRole = Qt::UserRole + 3;

    explicit ConflictCardsModel(QObject* parent = nullptr);

    void showCards(const std::vector<ConflictCard>& cards);
    // The card of the row; null beyond the rows.
    const ConflictCard* cardAt(int row) const;
    // The row of the plan's conflict, or -1.
    int rowOfConflict(int conflict) const;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const ConflictCard* const& card) const override;
};

// Paints a ConflictCardsModel's rows as cards: the title, the line that tells it apart, then per
// differing field its label and both sides' values, each line cut with an ellipsis where it does
// not fit and shown whole under the pointer; room at the bottom for the card's choice (its row
// widget, which it places there). A card's height follows from its lines, never from measuring
// their texts.
class ConflictCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ConflictCardDelegate(const ConflictCardsModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The heights a card's lines take for the view's font, worked out once per font.
    struct Heights {
        QFont font;
        int title = 0;
        int secondLine = 0; // with the gap above it
        int field = 0;      // a differing field's three lines, with the gap above them
    };
    const Heights& heightsFor(const QFont& font) const;

    const ConflictCardsModel* model_;
    mutable std::optional<Heights> heights_;
};

// The choice on a card in sight: "Keep this device" (named "keep-local-" and the conflict's place
// in the plan) and "Use the backup" ("use-backup-…"), neither picked until the user picks one.
class ConflictChoice : public QWidget {
    Q_OBJECT
public:
    ConflictChoice(int conflict, QWidget* parent = nullptr);

    int conflict() const { return conflict_; }
    void showChoice(std::optional<services::MergeChoice> choice);
    // Takes the keyboard: to the side picked, else to "Keep this device".
    void takeFocus();

signals:
    void chosen(int conflict, services::MergeChoice choice);

private:
    int conflict_;
    QRadioButton* keep_;
    QRadioButton* use_;
};

} // namespace ui
