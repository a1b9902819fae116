#include "app/ui/shell/modal.h"

#include "app/ui/shell/keyboard_return.h"
#include "app/ui/shell/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPromise>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int dialogMaxWidth = 560;
constexpr int margin = 24;

} // namespace

ModalPanel::ModalPanel(QWidget* host, QWidget* content, Kind kind)
    : QWidget(host), host_(host), content_(content), kind_(kind), promise_(new QPromise<QVariant>)
{
    setObjectName(QStringLiteral("modalScrim"));
    setAttribute(Qt::WA_StyledBackground);
    auto* panel = new QFrame(this);
    panel->setObjectName(kind == Kind::dialog ? QStringLiteral("dialogPanel") : QStringLiteral("bottomSheet"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    panel_ = panel;
    // A hold is the scrim alone, so the pages stay dimmed between two dialogs as under each; it
    // lets the dialog over it dim them (changeEvent).
    if (kind == Kind::hold)
        panel->hide();
    promise_->start();
    host->installEventFilter(this);
    focusBefore_ = QApplication::focusWidget();

    // The pages below take no input while the panel is up; a panel over another open panel blocks
    // it. A panel closed but not yet deleted (one answered just before this one was asked for)
    // is no longer there to block.
    if (auto* navigator = qobject_cast<Navigator*>(host)) {
        QWidget* below = navigator->pagesArea();
        for (QObject* child : host->children()) {
            if (auto* other = qobject_cast<ModalPanel*>(child); other && other != this && other->isOpen() && other->isEnabled())
                below = other;
        }
        blocked_ = below;
    }
    if (blocked_)
        blocked_->setEnabled(false);
}

ModalPanel::~ModalPanel()
{
    if (promise_) {
        promise_->addResult(QVariant());
        promise_->finish();
        delete promise_;
    }
}

ModalPanel* ModalPanel::of(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* panel = qobject_cast<ModalPanel*>(const_cast<QWidget*>(at)))
            return panel;
    }
    return nullptr;
}

ModalPanel* ModalPanel::topOf(const QWidget* host)
{
    ModalPanel* top = nullptr;
    if (!host)
        return top;
    for (QObject* child : host->children()) {
        if (auto* panel = qobject_cast<ModalPanel*>(child); panel && panel->isOpen())
            top = panel;
    }
    return top;
}

void ModalPanel::takeKeyboard()
{
    const auto takes = [this](const QWidget* widget) {
        return widget && widget->isVisibleTo(this) && widget->isEnabled();
    };
    QWidget* focus = content_->focusWidget();
    if (!takes(focus)) {
        focus = nullptr;
        QList<QWidget*> candidates{content_};
        candidates += content_->findChildren<QWidget*>();
        for (QWidget* candidate : candidates) {
            if ((candidate->focusPolicy() & Qt::TabFocus) && takes(candidate)) {
                focus = candidate;
                break;
            }
        }
    }
    if (!focus && content_->focusProxy())
        focus = content_;
    (focus ? focus : this)->setFocus(Qt::OtherFocusReason);
}

void ModalPanel::close(const QVariant& result)
{
    if (!promise_)
        return;
    if (host_)
        host_->removeEventFilter(this);
    if (blocked_)
        blocked_->setEnabled(true);
    // Before the panel hides, which would hand the keyboard on to the next widget of the window.
    giveKeyboardBack(focusBefore_, blocked_ ? blocked_.data() : host_.data(), Qt::PopupFocusReason);
    hide();
    QPromise<QVariant>* promise = std::exchange(promise_, nullptr);
    promise->addResult(result);
    promise->finish();
    delete promise;
    deleteLater();
}

void ModalPanel::place()
{
    if (!host_)
        return;
    setGeometry(host_->rect());
    if (kind_ == Kind::hold)
        return;
    const QSize hint = panel_->sizeHint();
    if (kind_ == Kind::dialog) {
        const int panelWidth = std::min({dialogMaxWidth, std::max(hint.width(), 280), width() - 2 * margin});
        const int wanted = panel_->heightForWidth(panelWidth) > 0 ? panel_->heightForWidth(panelWidth) : hint.height();
        const int panelHeight = std::min(wanted, height() - 2 * margin);
        panel_->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
    } else {
        const int panelWidth = std::min(640, width());
        const int panelHeight = std::min(hint.height(), height() * 9 / 10);
        panel_->setGeometry((width() - panelWidth) / 2, height() - panelHeight, panelWidth, panelHeight);
    }
}

bool ModalPanel::event(QEvent* event)
{
    // The content's new size: its panel, laid out anew, asks this widget to place it.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

bool ModalPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return false;
}

void ModalPanel::changeEvent(QEvent* event)
{
    // A hold is disabled while a dialog is open over it: then only the dialog's scrim is drawn.
    if (kind_ == Kind::hold && event->type() == QEvent::EnabledChange) {
        setAttribute(Qt::WA_StyledBackground, isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

// Every key that reaches the panel ends here: what its own controls left alone must not reach
// the pages behind it (Escape or Alt+Left there would leave the page under the dialog).
void ModalPanel::keyPressEvent(QKeyEvent* event)
{
    if (kind_ != Kind::hold && event->key() == Qt::Key_Escape)
        close();
    event->accept();
}

void ModalPanel::mousePressEvent(QMouseEvent* event)
{
    if (kind_ != Kind::hold && !panel_->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

ModalPanel* ModalPanel::open(QWidget* context, QWidget* content, Kind kind)
{
    QWidget* host = Navigator::of(context);
    if (!host)
        host = context->window();
    auto* modal = new ModalPanel(host, content, kind);
    modal->place();
    modal->show();
    modal->raise();
    modal->takeKeyboard();
    return modal;
}

QFuture<QVariant> showModal(QWidget* context, QWidget* content, ModalPanel::Kind kind)
{
    return ModalPanel::open(context, content, kind)->promise_->future();
}

PagesHold::PagesHold(QWidget* context) : panel_(ModalPanel::open(context, new QWidget, ModalPanel::Kind::hold)) {}

PagesHold::~PagesHold()
{
    release();
}

void PagesHold::release()
{
    if (panel_)
        panel_->close();
    panel_.clear();
}

} // namespace ui

#include "moc_modal.cpp"
