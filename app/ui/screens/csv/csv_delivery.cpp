/*
 * Asks in a bottom sheet whether a finished CSV file should be saved or shared, then passes its
 * bytes to saveOrShareFile. The sheet closes with a choice string, which the waiting coroutine
 * reads to pick the way. The screen may go away during either wait, so it is held by a QPointer
 * and tested again after each.
 */
#include "app/ui/screens/csv/csv_delivery.h"

#include "app/app_state.h"
#include "app/ui/action_failure.h"
#include "app/ui/export_file.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/list_tile.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

// Each string is both the result the sheet closes with and the end of its row's object name, as in
// "deliver-save".
const QString saveChoice = QStringLiteral("save");
const QString shareChoice = QStringLiteral("share");

// One choice of the sheet, a row as the backup's sheet has, closing the sheet with the choice.
ListTile* choiceRow(QWidget* sheet, Icon icon, const QString& title, const QString& line, const QString& choice)
{
    ListTile* row = actionRow(title, line, icon, QStringLiteral("deliver-") + choice);
    QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, choice] {
        if (ModalPanel* panel = ModalPanel::of(sheet))
            panel->close(choice);
    });
    return row;
}

QWidget* deliverySheet(const QString& fileName)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("csv-delivery-sheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(currentTheme().scheme.onSurfaceVariant.name()));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* name = new QLabel(fileName);
    name->setObjectName(QStringLiteral("delivery-file-name"));
    name->setWordWrap(true);
    setTextStyle(name, TextStyle::titleMedium);
    layout->addWidget(name);
    ListTile* save = choiceRow(sheet, Icon::fileDownload, QStringLiteral("Save to a folder…"),
                               QStringLiteral("Any folder, such as Downloads or a USB stick"), saveChoice);
    layout->addWidget(save);
    layout->addWidget(choiceRow(sheet, Icon::share, QStringLiteral("Share / send to…"), QString(), shareChoice));
    // Focus given to the sheet lands on the save row, its first choice.
    sheet->setFocusProxy(save);
    return sheet;
}

} // namespace

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could dangle once the caller has returned.
QCoro::Task<> deliverCsvFile(QPointer<QWidget> screen, QString fileName, QByteArray bytes)
{
    if (!screen)
        co_return;
    QFuture<QVariant> shown = showBottomSheet(screen, deliverySheet(fileName));
    const QVariant choice = co_await shown;
    // An invalid choice means the sheet closed without one. A screen that has gone leaves state
    // null, and both cases end here with nothing written.
    AppState* state = screen ? AppState::of(screen) : nullptr;
    if (!choice.isValid() || !state)
        co_return;
    const bool share = choice.toString() == shareChoice;
    try {
        QCoro::Task<std::optional<QString>> handing = saveOrShareFile(*state, fileName, bytes, share);
        const std::optional<QString> saved = co_await std::move(handing);
        // Only a save that returned a path is announced. The name comes from that path, so
        // "/media/stick/items.csv" gives "Saved items.csv".
        if (saved && !share && screen)
            showSnack(screen, QStringLiteral("Saved ") + QFileInfo(*saved).fileName());
    } catch (...) {
        reportActionFailure(screen, std::current_exception(), QStringLiteral("Could not save or share the file."));
    }
}

} // namespace ui
