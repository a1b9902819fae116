#pragma once

#include "app/services/box_scan.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace services {

// The result of one box scan: what the label gave, the barcode read (if any), the lot remembered
// for that barcode (if any), and whether the read came from a remembered barcode.
struct BoxRead {
    BoxScan scan;
    std::optional<QString> barcode;
    std::optional<QString> lotId;
    bool fromMemory = false;
};

// A box photo could not be read; what() is the sentence for the user.
class BoxScanException : public std::runtime_error {
public:
    BoxScanException() : std::runtime_error("Couldn't read that box. Try again with better light, or enter it by hand.") {}
};

} // namespace services
