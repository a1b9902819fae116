/*
 * Builds the whole tab once, in the constructor: a scroll area around one column that takes a
 * heading and then a row per entry, section by section. A click starts the entry's action as a
 * detached task.
 */
#include "app/ui/screens/home/admin_screen.h"

#include "app/diagnostics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/admin_entries.h"
#include "app/ui/widgets/list_tile.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

AdminScreen::AdminScreen(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("admin-screen"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(16, 0, 16, 32);
    column->setSpacing(4);
    const struct {
        QString heading;
        const std::vector<AdminEntry>& entries;
    } sections[] = {
        {QStringLiteral("Reports & documents"), adminReportEntries()},
        {QStringLiteral("Records"), adminRecordEntries()},
        {QStringLiteral("Data"), adminDataEntries()},
    };
    bool first = true;
    for (const auto& section : sections) {
        if (!first)
            column->addWidget(listDivider());
        first = false;
        column->addWidget(listHeading(section.heading));
        for (const AdminEntry& entry : section.entries) {
            ListTile* tile = actionRow(entry.title, entry.subtitle, entry.icon, entry.key());
            // A std::function with no target converts to false, so an entry without an action gets
            // a disabled row.
            tile->setEnabled(bool(entry.open));
            // entry is itself a reference, so the capture refers to the list's element and not to
            // the loop variable; the lists must outlive this widget.
            connect(tile, &QAbstractButton::clicked, this, [this, &entry] { runDetached(openAdminEntry(this, entry)); });
            column->addWidget(tile);
        }
    }
    column->addStretch(1);
    setWidget(canvas);
}

} // namespace ui

#include "moc_admin_screen.cpp"
