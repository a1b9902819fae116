#pragma once

#include "app/services/box_scan.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace services {

// The running result of several reading passes over one box (live barcode frames and label
// photos): what earlier passes read stays, later passes only fill gaps.
struct ScanPasses {
    BoxScan scan{};
    // The first barcode and the first remembered lot id any pass brought.
    std::optional<QString> barcode{};
    std::optional<QString> lotId{};
    // True while every pass so far came from a remembered barcode; false before the first.
    bool known = false;
    int passes = 0;

    // Merges one pass and gives the labels of what it added, in the order of BoxScan::missing,
    // followed by "Barcode" when it brought the first barcode. Empty texts count as none.
    QStringList add(const BoxScan& pass, const std::optional<QString>& passBarcode = std::nullopt,
                    const std::optional<QString>& passLotId = std::nullopt, bool passKnown = false);
    // The merged scan has no field set and no barcode is known.
    bool isEmpty() const;
};

} // namespace services
