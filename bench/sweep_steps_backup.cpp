// What a person does on the backup pages: a backup opened and compared, written, merged, or put in
// place of the collection.

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/data/app_database.h"
#include "app/data/statement.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_steps.h"
#include "bench/task_result.h"

#include <QLabel>
#include <QPointer>

namespace bench::sweep {

namespace {

// Waits until the page on top is the backup page, the page of choices closed.
void waitBackupPageOnTop(const Window& window, const QString& what)
{
    // The top page is asked for at each check and may be null for a moment while pages change,
    // hence the test before its name is read.
    waitUntil(what, [&] {
        QWidget* top = window.top();
        return top && top->objectName() == QLatin1String("backup-screen");
    });
}

} // namespace

QWidget* openBackupChoices(Window& window, const QString& password)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-backup-and-restore"), QStringLiteral("backup-screen"));
    click(page, QStringLiteral("open-backup"));
    // A question comes before the password field, and the field is waited for only once the
    // question is confirmed.
    click(waitShown(window.root, QStringLiteral("question-dialog")), QStringLiteral("question-confirm"));
    QWidget* field = waitShown(window.root, QStringLiteral("backup-password"));
    typeInto(field, password);
    press(Qt::Key_Return, field);
    waitUntil(QStringLiteral("the page of the backup's choices"), [&] {
        return window.top() && window.top()->objectName() == QLatin1String("restore-choice-screen");
    });
    // Becomes null if the page is deleted during the wait, so the condition tests it before each
    // use instead of touching a dead widget.
    QPointer<QWidget> choices(window.top());
    waitPainted(QStringLiteral("the backup's choices"), choices, [&] {
        // An error shown on the page fails the step at once with the page's own words; otherwise
        // the wait would run to its limit, which is ten minutes for these steps, and lose the
        // reason.
        if (auto* error = choices ? qobject_cast<QLabel*>(findShown(choices, QStringLiteral("restore-error"))) : nullptr)
            throw SweepStepFailed(("the backup could not be compared: " + error->text()).toStdString());
        return choices && findShown(choices, QStringLiteral("merge-counts")) != nullptr;
    });
    return choices;
}

void writeBackupUntilOffered(Window& window, const QString& password)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-backup-and-restore"), QStringLiteral("backup-screen"));
    click(page, QStringLiteral("create-backup"));
    typeInto(waitShown(window.root, QStringLiteral("backup-password")), password);
    typeInto(waitShown(window.root, QStringLiteral("backup-password-confirm")), password);
    click(window.root, QStringLiteral("backup-password-ok"));
    // Returns with the sheet still open; dismissBackupOffer must follow to close it.
    waitShown(window.root, QStringLiteral("backup-ready-sheet"));
}

void dismissBackupOffer(Window& window)
{
    press(Qt::Key_Escape, waitShown(window.root, QStringLiteral("backup-ready-sheet")));
    waitUntil(QStringLiteral("the offer closed"),
              [&] { return !findShown(window.root, QStringLiteral("backup-ready-sheet")); });
}

// Runs as one database job and waits for its result. Rows are marked deleted, not removed, and
// those already marked are left alone. The choice goes by rowid: with every = 10, rows 10, 20, 30
// and so on are marked, so the share is exactly one in ten only where rowids have no gaps. The
// result can be 0, as in a table of fewer than ten rows numbered from 1.
int deleteOneFirearmIn(Window& window, int every)
{
    return bench::finished(window.view->state().db()->run([every](data::Connection& connection) {
        connection.exec(QStringLiteral("UPDATE firearms SET deleted = 1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', "
                                       "'now') WHERE deleted = 0 AND rowid % %1 = 0")
                            .arg(every));
        // changes() counts the rows of the latest update on this same connection, so it has to be
        // read here, before another statement changes anything.
        data::Statement changed = connection.prepare(QStringLiteral("SELECT changes()"));
        changed.step();
        return int(changed.int64(0));
    }));
}

void useBackupForAllDeleted(Window& window)
{
    click(window.top(), QStringLiteral("use-all-deleted-here"));
    // The choice may take a while to reach every record; saveMergeUntilSaved clicks the button
    // without waiting for it to be enabled, so that wait belongs here.
    waitUntil(QStringLiteral("\"Save merge\" enabled"), [&] {
        QWidget* save = findShown(window.top(), QStringLiteral("save-merge"));
        return save && save->isEnabled();
    });
}

void saveMergeUntilSaved(Window& window)
{
    click(window.top(), QStringLiteral("save-merge"));
    waitBackupPageOnTop(window, QStringLiteral("the merge saved"));
}

void replaceCollectionUntilReplaced(Window& window)
{
    click(window.top(), QStringLiteral("replace-collection"));
    // The replacement starts only after the question is confirmed; the backup page coming back on
    // top is taken as its end.
    click(waitShown(window.root, QStringLiteral("question-dialog")), QStringLiteral("question-confirm"));
    waitBackupPageOnTop(window, QStringLiteral("the collection replaced"));
}

} // namespace bench::sweep
