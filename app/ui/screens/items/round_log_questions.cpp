/*
 * Puts the round log's questions to the user as modal dialogs and hands back typed answers. Each
 * ask function composes its text, lets questionFrame build title, body and buttons, shows the
 * result with showAppDialog and suspends until the panel closes. The answer travels as a QVariant:
 * a button gives its value to ModalPanel::close, and the coroutine converts it back. An invalid
 * QVariant stands for no answer and becomes nullopt, or false for the deletion. Nothing is stored
 * here; acting on the answer is left to the caller.
 */
#include "app/ui/screens/items/round_log_questions.h"

#include "app/data/repository.h"
#include "app/services/round_log_helpers.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/field_frame.h"

#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <vector>

namespace ui {

namespace {

// One button of a dialog: its text, its object name and the value it closes the dialog with. An
// empty QVariant as the answer makes the button count as no answer.
struct Choice {
    QString label;
    QString name;
    QVariant answer;
};

// A dialog's buttons at the end of its last row, one under the other where the row is too narrow
// for them side by side. It places them itself, so that its height can follow its width.
class ButtonRow : public QWidget {
public:
    static constexpr int gap = 8;

    ButtonRow()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Stacked buttons need more height than a single row, so the height can only be told once
        // the width is known; hasHeightForWidth says the same.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Buttons are to be added before the row is shown: setParent does not show a child of a
    // visible widget, and positions are set only in resizeEvent. The order of adding is the order
    // from left to right, or from top to bottom when stacked.
    void add(QPushButton* button)
    {
        button->setParent(this);
        buttons_.append(button);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // The height of the tallest button when all fit side by side, otherwise the sum of the heights
    // with gaps between. The sum starts at -gap because each button adds a gap and one fewer is
    // needed: three buttons 40 high give -8 + 3 * 48 = 136.
    int heightForWidth(int width) const override
    {
        int row = 0;
        int column = -gap;
        for (const QPushButton* button : buttons_) {
            row = std::max(row, button->sizeHint().height());
            column += button->sizeHint().height() + gap;
        }
        return width >= needed() ? row : column;
    }
    QSize sizeHint() const override { return {needed(), heightForWidth(needed())}; }
    // The narrowest useful width is that of the widest button, since the others can go above or
    // below it. The height is the one that belongs to that width, so several buttons are measured
    // as a stack.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (const QPushButton* button : buttons_)
            width = std::max(width, button->sizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    // Uses the same test against needed() as heightForWidth; the two must agree, or the buttons
    // would not match the height reserved for them.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool sideBySide = width() >= needed();
        int x = width();
        int y = 0;
        // Works back from the right edge, so the last button added ends flush with it. With widths
        // 60, 80 and 100 in a row 300 wide, needed() is 256 and the buttons start at 200, 112 and
        // 44.
        for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
            const QSize size = (*it)->sizeHint();
            if (sideBySide) {
                x -= size.width();
                (*it)->setGeometry(x, 0, size.width(), size.height());
                x -= gap;
            }
        }
        if (!sideBySide) {
            // Stacked buttons run in the order they were added, each aligned to the right edge.
            for (QPushButton* button : buttons_) {
                const QSize size = button->sizeHint();
                button->setGeometry(width() - size.width(), y, size.width(), size.height());
                y += size.height() + gap;
            }
        }
    }

private:
    // The width for all buttons in one row, with a gap between neighbours but none at the ends.
    int needed() const
    {
        int width = gap * (int(buttons_.size()) - 1);
        for (const QPushButton* button : buttons_)
            width += button->sizeHint().width();
        return width;
    }

    QList<QPushButton*> buttons_;
};

// Plain text is forced because the sentences include labels and lot numbers from the data; with
// Qt's automatic detection, markup-like characters in them could be read as rich text.
QLabel* dialogText(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, TextStyle::bodyMedium);
    return label;
}

// A dialog's frame: its title, then the body, then its buttons at the end of the last row, each
// closing the dialog with its answer.
QWidget* questionFrame(const QString& name, const QString& title, QWidget* body, const std::vector<Choice>& choices)
{
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);
    layout->addWidget(body);
    auto* buttons = new ButtonRow;
    buttons->setObjectName(QStringLiteral("dialog-buttons"));
    for (const Choice& choice : choices) {
        QPushButton* button = textButton(choice.label);
        button->setObjectName(choice.name);
        buttons->add(button);
        // The answer is copied into the handler because the choices are gone by the time a button
        // is clicked. The panel is looked up on the click too, since the content is not inside one
        // yet while it is being built.
        QObject::connect(button, &QPushButton::clicked, content, [content, answer = choice.answer] {
            if (ModalPanel* panel = ModalPanel::of(content))
                panel->close(answer);
        });
    }
    layout->addWidget(buttons);
    pressOnEnter(content, nullptr);
    return content;
}

// Only exactly 1 takes the singular, so 0 reads "0 rounds".
QString roundsWord(qint64 rounds)
{
    return rounds == 1 ? QStringLiteral("round") : QStringLiteral("rounds");
}

} // namespace

QCoro::Task<std::optional<services::RoundLogStock>> askReturnToStock(QWidget* context, qint64 rounds,
                                                                     QString sourceLabel)
{
    const QString text = formatInt(rounds) + u' ' + roundsWord(rounds) + QStringLiteral(" came from ") + sourceLabel +
                         QStringLiteral(". Put them back into that lot, or count them as fired (expended)? The round "
                                        "count goes down by ") +
                         formatInt(rounds) + QStringLiteral(" either way.");
    QWidget* content = questionFrame(QStringLiteral("return-to-stock"), QStringLiteral("Return ammo to stock?"),
                                     dialogText(text),
                                     {{QStringLiteral("Cancel"), QStringLiteral("round-log-return-cancel"), QVariant()},
                                      {QStringLiteral("Expended"), QStringLiteral("round-log-expended"),
                                       int(services::RoundLogStock::expended)},
                                      {QStringLiteral("Return to stock"), QStringLiteral("round-log-return"),
                                       int(services::RoundLogStock::returnToStock)}});
    QFuture<QVariant> shown = showAppDialog(context, content);
    const QVariant answer = co_await shown;
    // An invalid answer has to be caught before the conversion: toInt would turn it into 0, which
    // could pass for one of the stock choices.
    if (!answer.isValid())
        co_return std::nullopt;
    // The buttons carry the enum as an int, so the cast restores the value put in above.
    co_return services::RoundLogStock(answer.toInt());
}

// Three outcomes are kept apart: true takes the rounds from the lot, false logs them without
// stock, and nullopt means the user backed out. A caller testing only the bool would confuse the
// last two.
QCoro::Task<std::optional<bool>> askUseExistingLot(QWidget* context, data::Record lot)
{
    QString label = services::roundLogLotLabel(lot);
    // A lot number of spaces alone is trimmed to nothing and left out, so the label does not end
    // in a bare "Lot".
    const QString lotNumber = lot.value(QStringLiteral("lotNumber")).toString().trimmed();
    if (!lotNumber.isEmpty())
        label += QStringLiteral(" \u2022 Lot ") + lotNumber;
    const QString text = QStringLiteral("You already have this in stock (") + formatInt(data::quantityOf(lot)) +
                         QStringLiteral(" on hand). Use that lot?\n\n") + label +
                         QStringLiteral("\n\nUse lot takes these rounds from it. Log without stock only logs the rounds "
                                        "on this item; nothing is added to or taken from your inventory.");
    QWidget* content = questionFrame(QStringLiteral("use-existing-lot"), QStringLiteral("Already in stock"),
                                     dialogText(text, QStringLiteral("new-ammo-match-text")),
                                     {{QStringLiteral("Cancel"), QStringLiteral("new-ammo-match-cancel"), QVariant()},
                                      {QStringLiteral("Log without stock"), QStringLiteral("new-ammo-log-only"), false},
                                      {QStringLiteral("Use lot"), QStringLiteral("new-ammo-use-lot"), true}});
    QFuture<QVariant> shown = showAppDialog(context, content);
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<std::optional<bool>> askAddNewAmmoToStock(QWidget* context)
{
    const QString text = QStringLiteral("This wasn't found in your inventory. Add to stock first?\n\nYes adds it to your "
                                        "Ammo Log as a new lot and takes these rounds from it. No only logs the rounds "
                                        "on this item; nothing is added to or taken from your inventory.");
    QWidget* content = questionFrame(QStringLiteral("add-to-stock"), QStringLiteral("Add to stock?"), dialogText(text),
                                     {{QStringLiteral("Cancel"), QStringLiteral("new-ammo-cancel"), QVariant()},
                                      {QStringLiteral("No"), QStringLiteral("new-ammo-no"), false},
                                      {QStringLiteral("Yes"), QStringLiteral("new-ammo-yes"), true}});
    QFuture<QVariant> shown = showAppDialog(context, content);
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

// Asks for the stock before this use, not after it, so the count may equal the rounds fired but
// not be lower. The confirming button is added apart from the choices, because a choice closes the
// dialog unconditionally and this one must check the field first.
QCoro::Task<std::optional<qint64>> askNewAmmoOnHand(QWidget* context, qint64 rounds)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(dialogText(QStringLiteral("How many rounds of this ammo did you have before this use? ") +
                                 formatInt(rounds) + QStringLiteral(" will be taken from the new lot.")));
    auto* frame = new FieldFrame(QStringLiteral("Rounds on hand"));
    // Starts at the smallest count that is accepted, so confirming at once means the new lot held
    // just these rounds.
    auto* field = new QLineEdit(QString::number(rounds));
    field->setObjectName(QStringLiteral("new-ammo-on-hand"));
    // At most nine digits keeps the number well inside qint64. Zero digits are allowed too:
    // QLineEdit holds back returnPressed while its validator is unsatisfied, so Enter on an empty
    // field could not otherwise bring up the error message.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), field));
    field->setMinimumHeight(field->sizeHint().height());
    frame->setInput(field);
    column->addWidget(frame);
    QWidget* content = questionFrame(QStringLiteral("rounds-on-hand"), QStringLiteral("Rounds on hand"), body,
                                     {{QStringLiteral("Cancel"), QStringLiteral("new-ammo-on-hand-cancel"), QVariant()}});
    // "Add to stock" closes only with a count of at least the rounds fired.
    auto* ok = textButton(QStringLiteral("Add to stock"));
    ok->setObjectName(QStringLiteral("new-ammo-on-hand-ok"));
    // ButtonRow has no Q_OBJECT, so it is found as a QWidget by the name questionFrame gave it.
    // The cast holds only while that name belongs to the ButtonRow alone.
    static_cast<ButtonRow*>(content->findChild<QWidget*>(QStringLiteral("dialog-buttons")))->add(ok);
    auto accept = [content, field, frame, rounds] {
        bool read = false;
        const qint64 count = field->text().trimmed().toLongLong(&read);
        // With 20 rounds fired, 20 closes the dialog and 19 leaves it open with "Enter at least
        // 20."; an empty field fails to read and gets the same message.
        if (read && count >= rounds) {
            if (ModalPanel* panel = ModalPanel::of(content))
                panel->close(count);
            return;
        }
        frame->setErrorText(QStringLiteral("Enter at least ") + formatInt(rounds) + u'.');
    };
    QObject::connect(ok, &QPushButton::clicked, content, accept);
    QObject::connect(field, &QLineEdit::returnPressed, content, accept);
    QFuture<QVariant> shown = showAppDialog(context, content);
    // The focus is set once the dialog is up but before the wait begins; selecting the text lets
    // typing replace the suggested count.
    field->setFocus();
    field->selectAll();
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toLongLong();
}

// Needs no third outcome, so Cancel can answer false and dismissing the dialog comes out the same.
// The lotGone sentence explains why rounds taken from stock are not offered back.
QCoro::Task<bool> askDeleteRoundLogEntry(QWidget* context, qint64 rounds, bool lotGone)
{
    QString text = QStringLiteral("The round count goes down by ") + formatInt(rounds) + u'.';
    if (lotGone)
        text += QStringLiteral(" The ammo lot was deleted, so nothing goes back into stock.");
    QWidget* content = questionFrame(QStringLiteral("delete-round-log-entry"), QStringLiteral("Delete this entry?"),
                                     dialogText(text, QStringLiteral("round-log-delete-text")),
                                     {{QStringLiteral("Cancel"), QStringLiteral("round-log-delete-cancel"), false},
                                      {QStringLiteral("Delete"), QStringLiteral("round-log-delete-confirm"), true}});
    QFuture<QVariant> shown = showAppDialog(context, content);
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}

} // namespace ui
