#include "app/ui/screens/csv/import_preview_entry.h"

#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/csv/import_action_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

using services::csv::ImportAction;
using services::csv::ImportRow;

namespace {

const QString inferredTip = QStringLiteral("Type inferred from the caliber");
const QString filledTip = QStringLiteral("Blank cells filled from the row above");

} // namespace

QWidget* previewEntry(const QString& recordTitle, const ImportRow& row)
{
    const ImportActionLook look = importActionLook(row.action);
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("import-row-%1").arg(row.rowNumber));
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(look.icon, 20, look.color, entry), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QString title = QStringLiteral("Row %1").arg(row.rowNumber);
    if (row.action != ImportAction::skipped && row.action != ImportAction::blank)
        title += QStringLiteral(": ") + recordTitle;
    auto* titleLabel = new ElidedLabel(title, entry);
    setTextStyle(titleLabel, TextStyle::bodyMedium);
    texts->addWidget(titleLabel);
    QStringList details = row.messages;
    if (row.action != ImportAction::blank)
        details.prepend(look.label);
    if (!details.isEmpty()) {
        auto* detail = new QLabel(details.join(QStringLiteral(" • ")), entry);
        detail->setWordWrap(true);
        setTextStyle(detail, TextStyle::bodySmall);
        detail->setObjectName(QStringLiteral("import-row-detail"));
        if (row.action != ImportAction::error)
            detail->setProperty("role", QStringLiteral("muted"));
        else
            detail->setStyleSheet(QStringLiteral("color: %1;").arg(look.color.name()));
        texts->addWidget(detail);
    }
    layout->addLayout(texts, 1);
    const QColor muted = currentTheme().scheme.onSurfaceVariant;
    if (!row.inferred.isEmpty()) {
        QLabel* mark = iconLabel(Icon::autoAwesome, 16, muted, entry);
        mark->setObjectName(QStringLiteral("import-row-inferred"));
        mark->setToolTip(inferredTip);
        layout->addWidget(mark, 0, Qt::AlignTop);
    }
    if (!row.filledFromAbove.isEmpty()) {
        QLabel* mark = iconLabel(Icon::arrowDownward, 16, muted, entry);
        mark->setObjectName(QStringLiteral("import-row-filled"));
        mark->setToolTip(filledTip);
        layout->addWidget(mark, 0, Qt::AlignTop);
    }
    return entry;
}

} // namespace ui
