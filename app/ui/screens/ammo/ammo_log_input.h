#pragma once

#include "app/data/app_database.h"
#include "app/reports/inventory_report.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// The history periods of the ammunition log in menu order, and the days each reaches back
// (none: every change).
QStringList ammoLogPeriods();
std::optional<int> ammoLogPeriodDays(const QString& period);

// What the ammunition log is made of: the active lots as the one section and, with history, the
// changes since now minus the period's days times 24 hours, grouped by lot.
struct AmmoLogInput {
    reports::ReportSections sections;
    reports::InventoryOptions options;
    QString fileName;
};
QCoro::Task<AmmoLogInput> gatherAmmoLog(data::SharedDatabase database, bool withHistory, QString period, QDateTime now);

} // namespace ui
