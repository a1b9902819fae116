/*
 * Shows what became of a finished packet's files and copies the packet to a place the user picks.
 * Saving and sharing take the same path through saveWith() and differ in the failure sentence and
 * in whether success is announced. That path opens the file dialog, then copies on a worker
 * thread. The page and each running copy hold their own share of the work folder, so the source
 * file outlasts a page that is closed early.
 */
#include "app/ui/screens/estate/estate_packet_screen.h"
#include "app/ui/shell/enter_presses.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/file_dialogs/file_picker.h"
#include "app/reports/estate/estate_texts.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/util/errors.h"
#include "app/util/run_on_worker.h"
#include "app/util/stream_copy.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Returns the label so that the caller can name it; the label is made without a parent and gets
// one through the column.
QLabel* paragraph(const QString& text, QVBoxLayout* column)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium);
    column->addWidget(label);
    return label;
}

} // namespace

EstatePacketScreen::EstatePacketScreen(std::shared_ptr<reports::estate::PacketWorkspace> workspace, QString packetPath,
                                       QString fileName, QStringList problems, QWidget* parent)
    : Page(parent), workspace_(std::move(workspace)), packetPath_(std::move(packetPath)), fileName_(std::move(fileName))
{
    setObjectName(QStringLiteral("estate-packet-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Estate packet"));
    paragraph(reports::estate::kEstatePacketText, column)->setObjectName(QStringLiteral("estate-packet-text"));
    column->addSpacing(8);
    if (problems.isEmpty()) {
        paragraph(QStringLiteral("Every attached file that could be shown is in the report."), column);
    } else {
        paragraph(QStringLiteral("Some files could not be placed in the report. The original is in the packet when it "
                                 "could be read. Nothing was dropped from the collection."),
                  column);
        // All problem lines share one object name, so a lookup by name has to expect several.
        for (const QString& problem : problems)
            paragraph(QStringLiteral("\u2022 ") + problem, column)->setObjectName(QStringLiteral("estate-packet-problem"));
    }
    column->addSpacing(16);
    const ColorScheme& scheme = currentTheme().scheme;
    auto* saveButton = filledButton(QStringLiteral("Save packet"));
    saveButton->setObjectName(QStringLiteral("estate-packet-save"));
    saveButton->setIcon(makeIcon(Icon::fileDownload, scheme.onPrimary));
    auto* shareButton = outlinedButton(QStringLiteral("Share packet"));
    shareButton->setObjectName(QStringLiteral("estate-packet-share"));
    shareButton->setIcon(makeIcon(Icon::share, scheme.primary));
    column->addWidget(saveButton);
    column->addWidget(shareButton);
    column->addStretch(1);
    connect(saveButton, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(shareButton, &QPushButton::clicked, this, [this] { runDetached(share()); });
    // Saving is the page's main action: Enter presses it, and focus given to the page lands on it.
    pressOnEnter(this, saveButton);
    setFocusProxy(saveButton);
}

QCoro::Task<> EstatePacketScreen::save()
{
    return saveWith(notSavedSentence, true);
}

QCoro::Task<> EstatePacketScreen::share()
{
    return saveWith(notSharedSentence, false);
}

// Takes what it needs from the page into locals before the first wait, since the page may be
// deleted while the dialog is open or the copy runs. Errors from the dialog or the copy are
// reported here instead of being passed to the caller.
QCoro::Task<> EstatePacketScreen::saveWith(QString failureSentence, bool sayWhenSaved)
{
    QPointer<EstatePacketScreen> self(this);
    // The work folder stays while the copy runs, even if the page goes meanwhile.
    const std::shared_ptr<reports::estate::PacketWorkspace> workspace = workspace_;
    const QString source = packetPath_;
    const QString name = fileName_;
    try {
        AppState* state = AppState::of(this);
        if (!state)
            throw StateError("The screen has no application state");
        // Dialog and copy run as one task inside withoutAutoLock(). It yields false when no target
        // was chosen and true after the copy, so a cancelled dialog is neither a success nor an
        // error. The captures live in the lambda object, not in the coroutine's frame, so the
        // lambda has to be kept until the task ends.
        QCoro::Task<bool> saving = state->withoutAutoLock<bool>([source, name]() -> QCoro::Task<bool> {
            QCoro::Task<std::optional<QString>> choosing = file_dialogs::FilePicker::saveFilePath(name);
            const std::optional<QString> target = co_await std::move(choosing);
            if (!target)
                co_return false;
            // A large packet would freeze the window if it were copied on the UI thread; the
            // worker gets its own copies of both paths.
            QFuture<void> copying = runOnWorker([source, target = *target] { copyFileReplacing(source, target); });
            co_await copying;
            co_return true;
        });
        const bool saved = co_await std::move(saving);
        if (saved && sayWhenSaved && self)
            showSnack(self, savedSentence);
    } catch (...) {
        reportActionFailure(self, std::current_exception(), failureSentence);
    }
}

} // namespace ui

#include "moc_estate_packet_screen.cpp"
