/*
 * Lets the user pick a home state from a bottom sheet and stores the choice as a preference.
 * chooseHomeState reads the current code, awaits pickHomeState, then writes the result with a way
 * to put the earlier value back. The sheet is a list over ChoiceRows, and the code of the chosen
 * row is its answer. An empty code means "Not set" throughout the sheet and turns into nullopt
 * only when it is stored, because nullopt from pickHomeState already means that nothing was
 * chosen.
 */
#include "app/ui/screens/laws/home_state_sheet.h"

#include "app/app_state.h"
#include "app/data/jurisdictions.h"
#include "app/ui/kit/theme.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/preference_write.h"
#include "app/ui/shell/modal.h"

#include <QApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

// The role under which the model hands out a row's code, for the delegate to draw and the click
// handler to return.
constexpr int codeRole = Qt::UserRole;
// The sheet's least height as a share of the window's: 720 in a window 900 high.
constexpr double sheetShare = 0.8;

// Has the current style paint a radio button into a transparent pixmap, so the mark looks like the
// application's real ones. The option belongs to no widget, so its rectangle, state and palette
// are filled in by hand.
QIcon radioMark(bool selected)
{
    QPixmap pixmap(RowMetrics::smallIconSize, RowMetrics::smallIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
    option.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter);
    return QIcon(pixmap);
}

// One entry of the sheet: a jurisdiction, or "Not set" with an empty code.
struct JurisdictionChoice {
    QString code;
    QString name;
    bool operator==(const JurisdictionChoice&) const = default;
};

// The entries, "Not set" first, the one chosen marked.
class ChoiceRows : public IdRowsModel<JurisdictionChoice> {
public:
    // A missing current code becomes the empty one and so matches the "Not set" row. Both marks
    // are painted once here and shared by the rows.
    ChoiceRows(const std::optional<QString>& current, QObject* parent)
        : IdRowsModel(parent), current_(current.value_or(QString())), marked_(radioMark(true)), blank_(radioMark(false))
    {
        std::vector<JurisdictionChoice> choices{{QString(), QStringLiteral("Not set")}};
        for (const data::Jurisdiction& jurisdiction : data::jurisdictions())
            choices.push_back({jurisdiction.code, jurisdiction.name});
        setRows(std::move(choices));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const JurisdictionChoice& choice = shownRow(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return choice.name;
        case Qt::DecorationRole:
            // A code found in no row leaves every row unmarked.
            return choice.code == current_ ? marked_ : blank_;
        case codeRole:
            return choice.code;
        default:
            return {};
        }
    }

protected:
    QString idOf(const JurisdictionChoice& choice) const override { return choice.code; }

private:
    QString current_;
    QIcon marked_;
    QIcon blank_;
};

// A row's jurisdiction code drawn at its end edge.
class CodeAtEnd : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class draws background, mark and name first; drawing the code earlier would let
        // the background cover it.
        QStyledItemDelegate::paint(painter, option, index);
        const QString code = index.data(codeRole).toString();
        if (code.isEmpty())
            return;
        // The view uses one painter for many rows, so the changed pen must not carry over to the
        // next.
        painter->save();
        painter->setPen(currentTheme().scheme.onSurfaceVariant);
        painter->drawText(option.rect.adjusted(0, 0, -RowMetrics::sidePadding, 0), Qt::AlignRight | Qt::AlignVCenter, code);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Raises low rows to the common minimum height but leaves taller ones, as with a large
        // font, as they are.
        size.setHeight(std::max(size.height(), RowMetrics::choiceRow));
        return size;
    }
};

QWidget* sheetContent(QWidget* context, const std::optional<QString>& current)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("home-state-sheet"));
    if (QWidget* window = context->window())
        content->setMinimumHeight(int(window->height() * sheetShare));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Home state or territory"));
    setTextStyle(heading, TextStyle::titleMedium);
    layout->addWidget(heading);
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("home-state-list"));
    auto* rows = new ChoiceRows(current, list);
    list->setModel(rows);
    list->setItemDelegate(new CodeAtEnd(list));
    list->setIconSize(QSize(RowMetrics::smallIconSize, RowMetrics::smallIconSize));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts the keyboard on the current choice, or on "Not set" when the code has no row.
    list->setCurrentIndex(rows->index(std::max(rows->indexOfId(current.value_or(QString())), 0)));
    layout->addWidget(list, 1);
    // A click, or Enter on the current row, chooses it; the first of them closes the sheet.
    auto choose = [content](const QModelIndex& index) {
        // One click can raise both clicked and activated, depending on the platform's style. The
        // mark is kept on the content because each connection holds its own copy of the handler,
        // and a flag captured by value would not be shared.
        if (content->property("chosen").toBool() || !index.isValid())
            return;
        content->setProperty("chosen", true);
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(index.data(codeRole).toString());
    };
    QObject::connect(list, &QListView::activated, content, choose);
    QObject::connect(list, &QListView::clicked, content, choose);
    return content;
}

} // namespace

// Gives nullopt when the sheet is dismissed and an empty string for "Not set"; callers must keep
// the two apart, as the first changes nothing and the second clears the setting.
QCoro::Task<std::optional<QString>> pickHomeState(QWidget* context, std::optional<QString> current)
{
    QFuture<QVariant> shown = showBottomSheet(context, sheetContent(context, current));
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<> chooseHomeState(QWidget* context)
{
    // The pointer turns null if the state is destroyed while the sheet is open, which is why it is
    // tested again after the wait.
    QPointer<AppState> state = AppState::of(context);
    if (!state)
        co_return;
    QCoro::Task<std::optional<QString>> picking = pickHomeState(context, state->homeState());
    const std::optional<QString> chosen = co_await picking;
    if (!chosen || !state)
        co_return;
    const std::optional<QString> code = chosen->isEmpty() ? std::nullopt : chosen;
    // Read after the sheet has closed and before the write, so it is the value this choice really
    // replaces.
    const std::optional<QString> before = state->homeState();
    // The last argument restores the earlier value, and does nothing if the state is gone by then.
    QCoro::Task<bool> storing = storePreference(context, state->setHomeState(code), [state, before]() -> QCoro::Task<> {
        if (state)
            co_await state->setHomeState(before);
    });
    co_await storing;
}

} // namespace ui
