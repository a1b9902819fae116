/*
 * Builds and opens a dialog explaining which column names an import understands for one item kind.
 * The text comes from the CSV service, so the dialog lists whatever templateHelp gives for that
 * kind, after a fixed introduction and the ID column. The entries scroll between a heading and a
 * Close button that stay in place.
 */
#include "app/ui/screens/csv/csv_column_guide.h"

#include "app/models/item_kind.h"
#include "app/services/csv/csv_export.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// Appends one column to the list: its name, then its help as muted, wrapped text. The closing
// space separates entries, so a name sits nearer to its own help than to the entry above.
void addEntry(QVBoxLayout* layout, const QString& label, const QString& help)
{
    auto* title = new QLabel(label);
    setTextStyle(title, TextStyle::titleSmall);
    layout->addWidget(title);
    auto* line = new QLabel(help);
    line->setWordWrap(true);
    line->setProperty("role", QStringLiteral("muted"));
    setTextStyle(line, TextStyle::bodySmall);
    layout->addWidget(line);
    layout->addSpacing(6);
}

} // namespace

void showCsvColumnGuide(QWidget* context, const models::ItemKind& kind)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("csv-column-guide"));
    content->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QLabel(kind.plural() + QStringLiteral(" columns"));
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(320);
    auto* entries = new QWidget;
    auto* list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 8, 0);
    list->setSpacing(2);
    auto* intro = new QLabel(QStringLiteral("Put these column names in the first row (any order; extra columns are ignored). "
                                            "You can also match columns by hand after picking the file."));
    intro->setWordWrap(true);
    setTextStyle(intro, TextStyle::bodyMedium);
    list->addWidget(intro);
    list->addSpacing(8);
    // The ID column is added by hand with its own help, ahead of the entries that templateHelp
    // gives.
    addEntry(list, services::csv::kIdHeader,
             QStringLiteral("Optional. Filled in by Export; keep it to update items instead of adding them again."));
    for (const auto& [label, help] : services::csv::templateHelp(kind))
        addEntry(list, label, help);
    // The stretch takes up spare height, so a short list stays at the top of the resizable scroll
    // area. The entries' layout has to be in place before setWidget, or they would not show.
    list->addStretch(1);
    scroll->setWidget(entries);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = textButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("csv-guide-close"));
    close->setAutoDefault(true);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The panel is looked up at the click, because content is not in a dialog yet when this is
    // connected.
    QObject::connect(close, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    // Focus given to the content lands on Close.
    content->setFocusProxy(close);
    (void)showAppDialog(context, content);
}

} // namespace ui
