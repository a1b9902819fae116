/*
 * Asks a yes or no question in a modal dialog and turns the way it closes into a bool. askQuestion
 * builds the content, hands it to showAppDialog and awaits the future that call returns. Each
 * button looks up the panel around the content when clicked and closes it with false or true,
 * which comes back through the future as a QVariant. The two buttons sit in a small widget that
 * places them by hand, because their arrangement depends on the width they are given.
 */
#include "app/ui/kit/question_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// The dialog's two buttons at the end of one row when both fit there whole; otherwise one above
// the other across the dialog's width, the confirming one on top, so that no label is cut.
class ButtonRow : public QWidget {
public:
    // Both buttons become children of this widget and are deleted with it. The height is declared
    // dependent on the width so that the layout above asks for it again at each width.
    ButtonRow(QPushButton* decline, QPushButton* confirm) : decline_(decline), confirm_(confirm)
    {
        decline_->setParent(this);
        confirm_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return {rowWidth(), rowHeight()}; }
    QSize minimumSizeHint() const override
    {
        // The wider button alone sets the least width, as stacked buttons need no more. Asking for
        // the whole row here would keep the dialog from getting narrow enough to stack them.
        return {std::max(decline_->sizeHint().width(), confirm_->sizeHint().width()), rowHeight()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Has to choose as resizeEvent does, hence the shared fitsInRow. With buttons 100 and 140
        // wide and 40 high the row needs 248: at 300 the height is 40, at 240 it is 40 + 8 + 40 =
        // 88.
        return fitsInRow(width) ? rowHeight()
                                : confirm_->sizeHint().height() + kSpacing + decline_->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize declineSize = decline_->sizeHint();
        const QSize confirmSize = confirm_->sizeHint();
        if (fitsInRow(width())) {
            const int height = rowHeight();
            // The confirming button is placed first, from the right edge, since the other takes
            // its place from it: in a width of 300, buttons of 140 and 100 start at 160 and at 160
            // - 8 - 100 = 52.
            confirm_->setGeometry(width() - confirmSize.width(), (height - confirmSize.height()) / 2,
                                  confirmSize.width(), confirmSize.height());
            decline_->setGeometry(confirm_->x() - kSpacing - declineSize.width(), (height - declineSize.height()) / 2,
                                  declineSize.width(), declineSize.height());
            return;
        }
        confirm_->setGeometry(0, 0, width(), confirmSize.height());
        decline_->setGeometry(0, confirmSize.height() + kSpacing, width(), declineSize.height());
    }

private:
    static constexpr int kSpacing = 8;

    int rowWidth() const { return decline_->sizeHint().width() + kSpacing + confirm_->sizeHint().width(); }
    int rowHeight() const { return std::max(decline_->sizeHint().height(), confirm_->sizeHint().height()); }
    bool fitsInRow(int width) const { return rowWidth() <= width; }

    QPushButton* decline_;
    QPushButton* confirm_;
};

QWidget* questionContent(const QString& title, const QString& text, const QString& declineLabel,
                         const QString& confirmLabel, QuestionTone tone)
{
    const bool destructive = tone == QuestionTone::destructive;
    const ColorScheme& scheme = currentTheme().scheme;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("question-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (destructive) {
        QLabel* warning = iconLabel(Icon::warning, 24, scheme.error);
        warning->setObjectName(QStringLiteral("question-warning"));
        layout->addWidget(warning, 0, Qt::AlignHCenter);
    }
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    setTextStyle(heading, TextStyle::headlineSmall);
    if (destructive) // under its icon, as dialogs with an icon centre their title
        heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    // An empty text gets no label at all, as an empty one would still add the layout's spacing of
    // 16.
    if (!text.isEmpty()) {
        auto* body = new QLabel(text);
        body->setWordWrap(true);
        setTextStyle(body, TextStyle::bodyMedium);
        layout->addWidget(body);
    }
    QPushButton* decline = textButton(declineLabel);
    QPushButton* confirm = destructive ? filledButton(confirmLabel) : textButton(confirmLabel);
    // A sheet set on the widget itself wins over the application's, so the error colours replace
    // the filled button's own while its padding and rounding stay.
    if (destructive)
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                   .arg(scheme.error.name(), scheme.onError.name()));
    decline->setObjectName(QStringLiteral("question-decline"));
    confirm->setObjectName(QStringLiteral("question-confirm"));
    layout->addWidget(new ButtonRow(decline, confirm));
    // The panel is looked up at the click because the content is in none yet while it is being
    // built. With no panel around it, a click does nothing.
    QObject::connect(decline, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(false);
    });
    QObject::connect(confirm, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(true);
    });
    return content;
}

} // namespace

// The strings are taken by value so that the coroutine holds its own copies; context is used only
// before the wait.
QCoro::Task<bool> askQuestion(QWidget* context, QString title, QString text, QString declineLabel,
                              QString confirmLabel, QuestionTone tone)
{
    QFuture<QVariant> shown = showAppDialog(context, questionContent(title, text, declineLabel, confirmLabel, tone));
    const QVariant answer = co_await shown;
    // A dialog closed without an answer gives an invalid value, which counts as false.
    co_return answer.isValid() && answer.toBool();
}

} // namespace ui
