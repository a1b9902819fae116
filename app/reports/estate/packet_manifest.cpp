/*
 * Builds the plain text that lists a packet's contents: a fixed opening, a numbered entry for each
 * report item with its heir and files, and then the files that could not be shown. It collects
 * lines and joins them at the end, so an empty string in the list becomes a blank line.
 */
#include "app/reports/estate/packet_manifest.h"

#include "app/reports/estate/estate_lines.h"

namespace reports::estate {

// A title of only spaces counts as missing and gives way to the kind's name.
QString packetItemTitle(const models::EstateItem& item)
{
    const QString title = item.kind->titleOf(item.row).trimmed();
    return title.isEmpty() ? item.kind->singular() : title;
}

QString packetManifest(const QString& executorName, const QDateTime& generatedAt, const models::EstateItems& items,
                       const QString& reportName, const models::EstateItems& reportItems, const QStringList& problems)
{
    QStringList lines{QStringLiteral("Quelbrook estate packet"),
                      QStringLiteral("Generated ") + generatedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                      QStringLiteral("Report file: ") + reportName};
    if (const QString executor = executorName.trimmed(); !executor.isEmpty())
        lines << QStringLiteral("Executor: ") + executor;
    lines << QString() << QStringLiteral("This list maps each saved file to the item it belongs to.")
          << QStringLiteral("The app did not open, run, or convert these files.")
          << QStringLiteral("Nothing in this packet was uploaded.")
          << QStringLiteral("Pictures saved in the app had camera details removed when they were added.")
          << QStringLiteral("PDF and Word files are the stored originals and may still contain their own details.")
          << QString();
    // The first list serves only this test; the entries below come from reportItems, whose placed
    // lines are filled.
    if (items.empty())
        lines << QStringLiteral("No items were in the report. Archived items stay off it.");
    int number = 0;
    // Numbers start at 1 and follow the order of the list, so an entry begins "1. ", then the kind
    // and the title.
    for (const models::EstateItem& item : reportItems) {
        const QString title = packetItemTitle(item);
        lines << QString::number(++number) + QStringLiteral(". ") + item.kind->singular() + QStringLiteral(": ")
                     + (title.isEmpty() ? QStringLiteral("(no name)") : title);
        const QString heir = item.t(QStringLiteral("heirName"));
        lines << QStringLiteral("   Heir: ") + (heir.isEmpty() ? kNoHeirAssigned : heir);
        for (const QString& placed : item.placedLines)
            lines << QStringLiteral("   ") + placed;
        // An item without placed lines still gets a line, so its entry is not left open.
        if (item.placedLines.isEmpty())
            lines << QStringLiteral("   No pictures or documents.");
        lines << QString();
    }
    if (problems.isEmpty()) {
        lines << QStringLiteral("Every attached file that could be shown was placed in the report.");
    } else {
        lines << QStringLiteral("Files that could not be shown:");
        for (const QString& problem : problems)
            lines << QStringLiteral("- ") + problem;
    }
    return lines.join(u'\n');
}

} // namespace reports::estate
