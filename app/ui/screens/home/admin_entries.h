#pragma once

#include "app/ui/kit/icons.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace ui {

// One tile of the administration tab. open runs with the tab as its context and completes when
// what it opened has closed; an entry whose screen is not part of this build has none, and its
// tile is shown disabled.
struct AdminEntry {
    Icon icon;
    QString title;
    QString subtitle;
    std::function<QCoro::Task<>(QWidget* context)> open;

    // The tile's text key: "admin-" and the title in lower case, words joined by hyphens.
    QString key() const;
};

// The three sections of the tab, in order; built once.
const std::vector<AdminEntry>& adminReportEntries();
const std::vector<AdminEntry>& adminRecordEntries();
const std::vector<AdminEntry>& adminDataEntries();

// Runs the entry's open action, when it has one.
QCoro::Task<> openAdminEntry(QWidget* context, AdminEntry entry);

} // namespace ui
