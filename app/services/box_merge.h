#pragma once

#include "app/data/record.h"

#include <QString>

namespace services {

// The result of adding a count to an existing lot: the lot as it was before the addition and
// the count added.
struct BoxMerge {
    data::Record lot;
    qint64 count = 0;

    // "Added ", the count, " ", the lot's unit word, " to " and the lot's title.
    QString message() const;
};

} // namespace services
