#include "app/ui/screens/photos/photo_viewer_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/zoom_view.h"
#include "app/util/value_format.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QColor amber(0xFFC107);

QToolButton* barButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

PhotoViewerScreen::PhotoViewerScreen(AppState& state, QString itemType, QString itemId, QString initialPhotoId,
                                     QWidget* parent)
    : Page(parent), state_(state), itemType_(std::move(itemType)), itemId_(std::move(itemId)),
      currentId_(std::move(initialPhotoId))
{
    setObjectName(QStringLiteral("photo-viewer"));
    setStyleSheet(QStringLiteral("QWidget#photo-viewer, QWidget#photo-viewer QFrame { background: black; } "
                                 "QWidget#photo-viewer QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new AppBar(QString());
    cover_ = barButton(QStringLiteral("photo-cover"));
    serial_ = barButton(QStringLiteral("photo-serial"));
    delete_ = barButton(QStringLiteral("photo-delete"));
    delete_->setToolTip(QStringLiteral("Delete photo"));
    delete_->setIcon(makeIcon(Icon::deleteForever, Qt::white));
    for (QToolButton* button : {cover_, serial_, delete_})
        bar_->layout()->addWidget(button);
    bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(bar_);
    connect(bar_, &AppBar::backRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
            navigator->pop();
    });

    auto* middle = new QHBoxLayout;
    previous_ = barButton(QStringLiteral("photo-previous"));
    previous_->setText(QStringLiteral("‹"));
    previous_->setToolTip(QStringLiteral("Previous photo"));
    next_ = barButton(QStringLiteral("photo-next"));
    next_->setText(QStringLiteral("›"));
    next_->setToolTip(QStringLiteral("Next photo"));
    view_ = new ZoomView;
    middle->addWidget(previous_);
    middle->addWidget(view_, 1);
    middle->addWidget(next_);
    layout->addLayout(middle, 1);
    labels_ = new QLabel;
    labels_->setObjectName(QStringLiteral("photo-labels"));
    labels_->setAlignment(Qt::AlignCenter);
    labels_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(labels_);

    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(cover_, &QToolButton::clicked, this, [this] { runDetached(makeCover()); });
    connect(serial_, &QToolButton::clicked, this, [this] { runDetached(toggleSerial()); });
    connect(delete_, &QToolButton::clicked, this, [this] { runDetached(deleteCurrent()); });

    setFocusPolicy(Qt::StrongFocus);
    photos_ = state_.photos()->watchFor(itemType_, itemId_, this);
    connect(photos_.get(), &data::LiveQueryBase::updated, this, &PhotoViewerScreen::refresh);
    refresh();
}

PhotoViewerScreen::~PhotoViewerScreen() = default;

const data::Photo* PhotoViewerScreen::current() const
{
    if (!photos_->value())
        return nullptr;
    for (const data::Photo& photo : *photos_->value())
        if (photo.id() == currentId_)
            return &photo;
    return nullptr;
}

QString PhotoViewerScreen::title() const
{
    return bar_->title();
}

void PhotoViewerScreen::step(int by)
{
    if (!photos_->value() || photos_->value()->empty())
        return;
    const data::PhotoList& photos = *photos_->value();
    int index = 0;
    for (int i = 0; i < int(photos.size()); ++i)
        if (photos[size_t(i)].id() == currentId_)
            index = i;
    const int target = std::clamp(index + by, 0, int(photos.size()) - 1);
    currentId_ = photos[size_t(target)].id();
    refresh();
}

void PhotoViewerScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        step(-1);
    else if (event->key() == Qt::Key_Right)
        step(1);
    else
        Page::keyPressEvent(event);
}

void PhotoViewerScreen::refresh()
{
    const bool loaded = photos_->value().has_value();
    const data::PhotoList photos = photos_->value().value_or(data::PhotoList{});
    for (QWidget* widget : {static_cast<QWidget*>(cover_), static_cast<QWidget*>(serial_),
                            static_cast<QWidget*>(delete_), static_cast<QWidget*>(view_)})
        widget->setVisible(!photos.empty());
    if (photos.empty()) {
        bar_->setTitle(QString());
        labels_->clear();
        previous_->setEnabled(false);
        next_->setEnabled(false);
        if (loaded)
            QTimer::singleShot(0, this, [this] {
                if (Navigator* navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
                    navigator->pop();
            });
        return;
    }
    // The photo on screen is always the current one, also when a new cover moved it to the front.
    int index = -1;
    for (int i = 0; i < int(photos.size()); ++i)
        if (photos[size_t(i)].id() == currentId_)
            index = i;
    if (index < 0) {
        index = 0;
        currentId_ = photos.front().id();
    }
    const data::Photo& photo = photos[size_t(index)];
    bar_->setTitle(formatInt(index + 1) + QStringLiteral(" of ") + formatInt(photos.size()));
    cover_->setEnabled(!photo.isCover());
    cover_->setIcon(makeIcon(photo.isCover() ? Icon::star : Icon::starBorder, Qt::white));
    cover_->setToolTip(photo.isCover() ? QStringLiteral("Cover photo") : QStringLiteral("Make cover photo"));
    serial_->setIcon(makeIcon(Icon::localOffer, photo.isSerial() ? amber : QColor(Qt::white)));
    serial_->setToolTip(photo.isSerial() ? QStringLiteral("Unmark serial-number photo")
                                         : QStringLiteral("Mark as serial-number photo"));
    previous_->setEnabled(index > 0);
    next_->setEnabled(index + 1 < int(photos.size()));
    if (shownId_ != photo.id()) {
        shownId_ = photo.id();
        view_->setFile(state_.photos()->fileFor(photo));
    }
    QStringList marks;
    if (photo.isCover())
        marks << QStringLiteral("★ Cover photo");
    if (photo.isSerial())
        marks << QStringLiteral("# Serial-number photo");
    labels_->setText(marks.join(QStringLiteral("    ")));
}

namespace {

// Awaits a change to the shown photo; a failure is reported on the viewer.
QCoro::Task<> reportFailureOf(QPointer<PhotoViewerScreen> viewer, QCoro::Task<> change)
{
    try {
        co_await std::move(change);
    } catch (...) {
        reportActionFailure(viewer, std::current_exception());
    }
}

} // namespace

QCoro::Task<> PhotoViewerScreen::makeCover()
{
    const data::Photo* photo = current();
    if (!photo)
        co_return;
    QCoro::Task<> changing = reportFailureOf(QPointer<PhotoViewerScreen>(this), state_.photos()->setCover(*photo));
    co_await std::move(changing);
}

QCoro::Task<> PhotoViewerScreen::toggleSerial()
{
    const data::Photo* photo = current();
    if (!photo)
        co_return;
    QCoro::Task<> changing =
        reportFailureOf(QPointer<PhotoViewerScreen>(this), state_.photos()->setSerial(*photo, !photo->isSerial()));
    co_await std::move(changing);
}

QCoro::Task<> PhotoViewerScreen::deleteCurrent()
{
    const data::Photo* photo = current();
    if (!photo)
        co_return;
    const data::Photo chosen = *photo;
    QPointer<PhotoViewerScreen> self = this;
    data::PhotoRepository* photos = state_.photos();
    const bool yes = co_await askQuestion(this, QStringLiteral("Delete photo?"), QStringLiteral("This cannot be undone."),
                                          QStringLiteral("Cancel"), QStringLiteral("Delete"));
    if (!yes)
        co_return;
    try {
        co_await photos->remove(chosen);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
        co_return;
    }
    // The first photo becomes current, whether the list has already delivered again or not.
    if (self) {
        self->currentId_.clear();
        self->refresh();
    }
}

} // namespace ui

#include "moc_photo_viewer_screen.cpp"
