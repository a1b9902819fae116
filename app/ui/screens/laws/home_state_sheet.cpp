#include "app/ui/screens/laws/home_state_sheet.h"

#include "app/app_state.h"
#include "app/data/jurisdictions.h"
#include "app/ui/kit/theme.h"
#include "app/ui/preference_write.h"
#include "app/ui/shell/modal.h"

#include <QApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int codeRole = Qt::UserRole;
constexpr double sheetShare = 0.8;

// A row's jurisdiction code drawn at its end edge.
class CodeAtEnd : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString code = index.data(codeRole).toString();
        if (code.isEmpty())
            return;
        painter->save();
        painter->setPen(currentTheme().scheme.onSurfaceVariant);
        painter->drawText(option.rect.adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, code);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 44));
        return size;
    }
};

QIcon radioMark(bool selected)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
    option.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter);
    return QIcon(pixmap);
}

QListWidgetItem* addRow(QListWidget* list, const QString& name, const QString& code, bool selected)
{
    auto* item = new QListWidgetItem(radioMark(selected), name, list);
    item->setData(codeRole, code);
    if (selected)
        list->setCurrentItem(item);
    return item;
}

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
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("home-state-list"));
    list->setItemDelegate(new CodeAtEnd(list));
    list->setIconSize(QSize(20, 20));
    list->setUniformItemSizes(true);
    addRow(list, QStringLiteral("Not set"), QString(), !current.has_value());
    for (const data::Jurisdiction& jurisdiction : data::jurisdictions())
        addRow(list, jurisdiction.name, jurisdiction.code, current == jurisdiction.code);
    if (!list->currentItem())
        list->setCurrentRow(0);
    layout->addWidget(list, 1);
    // A click, or Enter on the current row, chooses it; the first of them closes the sheet.
    auto choose = [content](QListWidgetItem* item) {
        if (content->property("chosen").toBool())
            return;
        content->setProperty("chosen", true);
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(item->data(codeRole).toString());
    };
    QObject::connect(list, &QListWidget::itemActivated, content, choose);
    QObject::connect(list, &QListWidget::itemClicked, content, choose);
    return content;
}

} // namespace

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
    QPointer<AppState> state = AppState::of(context);
    if (!state)
        co_return;
    QCoro::Task<std::optional<QString>> picking = pickHomeState(context, state->homeState());
    const std::optional<QString> chosen = co_await picking;
    if (!chosen || !state)
        co_return;
    const std::optional<QString> code = chosen->isEmpty() ? std::nullopt : chosen;
    const std::optional<QString> before = state->homeState();
    QCoro::Task<bool> storing = storePreference(context, state->setHomeState(code), [state, before]() -> QCoro::Task<> {
        if (state)
            co_await state->setHomeState(before);
    });
    co_await storing;
}

} // namespace ui
