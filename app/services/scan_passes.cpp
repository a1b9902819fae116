/*
 * Folds successive readings of one box into a single result, and works out what each pass
 * contributed by comparing the missing labels before and after the merge.
 */
#include "app/services/scan_passes.h"

namespace services {

namespace {

std::optional<QString> given(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QStringList ScanPasses::add(const BoxScan& pass, const std::optional<QString>& passBarcode,
                            const std::optional<QString>& passLotId, bool passKnown)
{
    // Both must be taken before the merge below, which overwrites the state they describe.
    const QStringList missingBefore = scan.missing();
    const bool hadBarcode = barcode.has_value();

    // The first pass sets the flag outright, since combining it with the initial false could never
    // give true.
    known = passes == 0 ? passKnown : known && passKnown;
    ++passes;
    scan = scan.fillFrom(pass);
    if (!barcode)
        barcode = given(passBarcode);
    if (!lotId)
        lotId = given(passLotId);

    const QStringList missingAfter = scan.missing();
    QStringList added;
    for (const QString& label : missingBefore) {
        if (!missingAfter.contains(label))
            added.append(label);
    }
    if (!hadBarcode && barcode)
        added.append(QStringLiteral("Barcode"));
    return added;
}

bool ScanPasses::isEmpty() const
{
    return scan.isEmpty() && !barcode;
}

} // namespace services
