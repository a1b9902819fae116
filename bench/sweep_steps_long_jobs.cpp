// The steps of the long jobs: the collection report made and cancelled, the estate packet made
// and saved.

#include "app/ui/screens/estate/estate_packet_screen.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

namespace bench::sweep {

namespace {

// The Cancel of a running job, as its progress shows it (a shown "Cancel" button named
// "<job>-cancel"); null when none shows.
QAbstractButton* shownJobCancel()
{
    // Progress may sit in a window of its own, so every top-level window is searched. The name's
    // ending alone is not enough: the button must also be visible, enabled and labelled exactly
    // "Cancel".
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->isEnabled() && button->objectName().endsWith(QLatin1String("-cancel")) &&
                button->text() == QLatin1String("Cancel"))
                return button;
    return nullptr;
}

// Whether a snack message says the text.
bool snackSays(const QString& text)
{
    // The text must match in full and the label must be visible, so a hidden message left from
    // earlier does not count.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* message : window->findChildren<QLabel*>(QStringLiteral("snackMessage")))
            if (message->isVisible() && message->text() == text)
                return true;
    return false;
}

// Waits until the finished PDF's page is on top and its preview has drawn the document.
void waitPreview(const Window& window, const QString& what)
{
    QWidget* page = waitTop(window, QStringLiteral("pdf-output-screen"));
    auto* preview = qobject_cast<QPdfView*>(waitShown(page, QStringLiteral("pdf-preview")));
    if (!preview)
        throw SweepStepFailed("the PDF's page shows no preview");
    // The view can be destroyed while the wait runs; the guarded pointer then turns null and the
    // test gives false instead of reading a deleted view.
    QPointer<QPdfView> alive(preview);
    waitPainted(what, preview, [&] {
        const QPdfDocument* document = alive ? alive->document() : nullptr;
        return document && document->status() == QPdfDocument::Status::Ready && document->pageCount() > 0;
    });
}

// Returns the options page with the report already started. The caller must wait for the outcome:
// a finished PDF page or a Cancel to press.
QWidget* openCollectionReport(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-collection-report"), QStringLiteral("collection-report-screen"));
    click(page, QStringLiteral("create-collection-report"));
    return page;
}

} // namespace

void collectionReportPreview(Window& window)
{
    openCollectionReport(window);
    waitPreview(window, QStringLiteral("the collection report's preview"));
}

void collectionReportCancel(Window& window)
{
    // Started before the page is opened, so the time judged below includes getting there as well
    // as making the report.
    QElapsedTimer clock;
    clock.start();
    QWidget* page = openCollectionReport(window);
    QAbstractButton* cancel = nullptr;
    // Either outcome ends the wait, since a quick report can finish before a Cancel is ever seen.
    // The button is looked up anew on each check, so the one kept is from the last check.
    waitUntil(QStringLiteral("the collection report's Cancel or its preview"), [&] {
        cancel = shownJobCancel();
        return cancel || (window.top() && window.top()->objectName() == QLatin1String("pdf-output-screen"));
    });
    if (!cancel) {
        // A report done within two seconds may pass without a Cancel: 1.5 s returns quietly with
        // the PDF page left on top, while 2.6 s fails the step and reports "2.6 s".
        if (clock.elapsed() > 2'000)
            throw SweepStepFailed(QStringLiteral("the collection report offered no Cancel in the %1 s it took")
                                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                      .toStdString());
        return;
    }
    cancel->click();
    QPointer<QWidget> options(page);
    waitUntil(QStringLiteral("the collection report's options again after its Cancel"), [&] {
        QWidget* create = options ? findShown(options, QStringLiteral("create-collection-report")) : nullptr;
        // The cancel counts as finished only when no job's Cancel shows, the same options page is
        // on top and its create button is enabled, so another report could be started from it.
        return !shownJobCancel() && window.top() == options && create && create->isEnabled();
    });
}

void estatePacket(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-estate"), QStringLiteral("estate-screen"));
    click(page, QStringLiteral("estate-report"));
    click(window.root, QStringLiteral("estate-confirm-yes"));
    waitRowsShown(QStringLiteral("the packet's items"), window.root, QStringLiteral("estate-pick-list"));
    click(window.root, QStringLiteral("estate-pick-continue"));
    // Files that could not be shown are listed first; the packet is saved all the same.
    waitUntil(QStringLiteral("the made packet"), [&] {
        // The problems list may or may not come up, so it is answered from inside the wait.
        // Waiting for it as a separate step would hang up a packet that had no problems.
        if (findShown(window.root, QStringLiteral("estate-problems")))
            click(window.root, QStringLiteral("estate-problems-yes"));
        return window.top() && window.top()->objectName() == QLatin1String("estate-packet-screen");
    });
    QWidget* packet = waitTopShown(window, QStringLiteral("estate-packet-screen"));
    click(packet, QStringLiteral("estate-packet-save"));
    // The packet is known to be saved only by the message shown to the user, compared with the
    // screen's own sentence.
    waitUntil(QStringLiteral("the saved packet"), [&] { return snackSays(ui::EstatePacketScreen::savedSentence); });
}

} // namespace bench::sweep
