#pragma once

#include "app/services/box_scan.h"
#include "app/util/user_error.h"

#include <QString>

#include <optional>

namespace services {

// The result of one box scan: what the label gave, the barcode read (if any), the lot remembered
// for that barcode (if any), and whether the read came from a remembered barcode.
struct BoxRead {
    BoxScan scan;
    std::optional<QString> barcode;
    std::optional<QString> lotId;
    bool fromMemory = false;
};

// A box photo could not be read.
class BoxScanException : public UserError {
public:
    BoxScanException()
        : UserError(QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.")) {}
};

} // namespace services
