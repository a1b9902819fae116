#pragma once

#include "app/reports/layout/block.h"

#include <QDateTime>
#include <QString>

namespace reports {

// The row at the top of every page of the inventory, NFA and ledger reports: the title in bold
// 14 pt on the left; on the right, in 9 pt dark grey, the product label, "  •  Generated " and
// the date; 8 pt of space below.
layout::BlockPtr pdfPageHeader(const QString& title, const QDateTime& generated);

} // namespace reports
