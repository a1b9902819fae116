#include "app/ui/screens/reports/pdf_output_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/file_dialogs/file_picker.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/reports/pdf_printing.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"
#include "app/util/cancel_token.h"
#include "app/util/freed_memory.h"
#include "app/util/run_on_worker.h"
#include "app/util/stream_copy.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

PdfOutputScreen::PdfOutputScreen(AppState& state, QString title, QString fileName, reports::PdfFile file,
                                 std::optional<QString> warning, std::optional<QString> noticeKey, QWidget* parent)
    : Page(parent), state_(state), title_(std::move(title)), fileName_(std::move(fileName)), file_(std::move(file)),
      warning_(std::move(warning)), noticeKey_(std::move(noticeKey)), view_(new QPdfView(this))
{
    setObjectName(QStringLiteral("pdf-output-screen"));
    const ColorScheme& scheme = currentTheme().scheme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(title_, this);
    layout->addWidget(bar);
    sendBackToNavigator(bar, this);
    const auto action = [this](QCoro::Task<> (PdfOutputScreen::*step)()) {
        return [this, step] { runDetached((this->*step)()); };
    };
    QToolButton* printButton = bar->addAction(makeIcon(Icon::print, scheme.onSurface), QStringLiteral("Print"), QStringLiteral("pdf-print"));
    QToolButton* saveButton = bar->addAction(makeIcon(Icon::fileDownload, scheme.onSurface), QStringLiteral("Save to device"),
                                             QStringLiteral("pdf-save"));
    QToolButton* shareButton = bar->addAction(makeIcon(Icon::share, scheme.onSurface), QStringLiteral("Share"), QStringLiteral("pdf-share"));
    connect(printButton, &QToolButton::clicked, this, action(&PdfOutputScreen::print));
    connect(saveButton, &QToolButton::clicked, this, action(&PdfOutputScreen::save));
    connect(shareButton, &QToolButton::clicked, this, action(&PdfOutputScreen::share));
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, action(&PdfOutputScreen::print));
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, action(&PdfOutputScreen::save));

    if (warning_) {
        banner_ = new QFrame(this);
        banner_->setObjectName(QStringLiteral("pdf-warning"));
        banner_->setStyleSheet(QStringLiteral("#pdf-warning { background: %1; } #pdf-warning QLabel { color: %2; }")
                                   .arg(scheme.tertiaryContainer.name(), scheme.onTertiaryContainer.name()));
        auto* row = new QHBoxLayout(banner_);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(12);
        row->addWidget(iconLabel(Icon::security, 22, scheme.onTertiaryContainer), 0, Qt::AlignTop);
        auto* text = new QLabel(*warning_, banner_);
        text->setWordWrap(true);
        setTextStyle(text, TextStyle::bodyMedium);
        row->addWidget(text, 1);
        row->addWidget(new GotItButton(state_, noticeId(), scheme.onTertiaryContainer, banner_), 0, Qt::AlignVCenter);
        layout->addWidget(banner_);
    }

    view_->setObjectName(QStringLiteral("pdf-preview"));
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setPageSpacing(12);
    view_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);

    connect(&state_, &AppState::changed, this, &PdfOutputScreen::updateBanner);
    updateBanner();
    runDetached(loadPreview());
}

PdfOutputScreen::~PdfOutputScreen()
{
    // The view, with the pages it drew, lets go of the document before the document goes, with
    // what it read of every page; then what they held (for thousands of pages, tens of megabytes
    // spread over the threads that drew them) is given back to the system.
    view_->setDocument(nullptr);
    delete view_;
    delete document_;
    QThreadPool::globalInstance()->start(&returnFreedMemory);
}

QString PdfOutputScreen::noticeId() const
{
    return noticeKey_.value_or(Notices::pdf(title_));
}

void PdfOutputScreen::updateBanner()
{
    if (banner_)
        banner_->setVisible(!state_.isNoticeDismissed(noticeId()));
}

QCoro::Task<> PdfOutputScreen::loadPreview()
{
    QPointer<PdfOutputScreen> self(this);
    // Reading the document, and every page's size, which the view lays its pages out by, reads
    // every page of it: for thousands of pages a while, so it is done on a worker, and the
    // document, which keeps what it read, then lives on this thread.
    QThread* home = thread();
    QFuture<QPdfDocument*> loading = runOnWorker([file = file_, home] {
        auto* document = new QPdfDocument;
        document->load(file.path);
        for (int page = 0; page < document->pageCount(); ++page)
            document->pagePointSize(page);
        document->moveToThread(home);
        return document;
    });
    QPdfDocument* loaded = co_await loading;
    if (!self) {
        delete loaded;
        co_return;
    }
    loaded->setParent(self);
    self->document_ = loaded;
    self->view_->setDocument(loaded);
    emit self->previewLoaded();
}

QCoro::Task<> PdfOutputScreen::run(std::function<QCoro::Task<>()> action)
{
    QPointer<PdfOutputScreen> self(this);
    try {
        QCoro::Task<> held = state_.withoutAutoLock(std::move(action));
        co_await std::move(held);
    } catch (const Cancelled&) {
        // Stopped by the user: nothing to say.
    } catch (...) {
        reportActionFailure(self, std::current_exception(), failureSentence);
    }
}

QCoro::Task<> PdfOutputScreen::print()
{
    QPointer<PdfOutputScreen> self(this);
    reports::PdfFile file = file_;
    QString name = fileName_;
    QCoro::Task<> running = run([self, file, name]() { return printPdf(self, file, name); });
    co_await std::move(running);
}

QCoro::Task<> PdfOutputScreen::save()
{
    return saveWith(true);
}

QCoro::Task<> PdfOutputScreen::share()
{
    // No host of this build has a share sheet: sharing saves through the save dialog, and its
    // result is not reported.
    return saveWith(false);
}

QCoro::Task<> PdfOutputScreen::saveWith(bool sayWhenSaved)
{
    QPointer<PdfOutputScreen> self(this);
    // The file stays while the copy runs, even if the screen goes meanwhile.
    reports::PdfFile file = file_;
    QString name = fileName_;
    QCoro::Task<> running = run([self, file, name, sayWhenSaved]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> choosing = file_dialogs::FilePicker::saveFilePath(name);
        const std::optional<QString> target = co_await std::move(choosing);
        if (!target)
            co_return;
        // A file the user chose to replace stays whole until the copy is.
        QFuture<void> copying = runOnWorker([file, target = *target] { copyFileReplacing(file.path, target); });
        co_await copying;
        if (sayWhenSaved && self)
            showSnack(self, savedSentence);
    });
    co_await std::move(running);
}

} // namespace ui

#include "moc_pdf_output_screen.cpp"
