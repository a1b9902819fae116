#pragma once

#include "app/ui/shell/navigator.h"

#include <QCoroTask>

class AppState;
class QButtonGroup;
class QCheckBox;

namespace ui {

class ListTile;

// The page of device preferences: every control shows what AppState holds and changes it
// through AppState; it also leads to the trusts, estate and laws pages, changes the PIN, copies
// the diagnostic log and shows the privacy text, the startup notice and the about box.
class SettingsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsScreen(AppState& state, QWidget* parent = nullptr);

    static QString dismissedNoticesLine(int count);
    static QString intervalLine(int days);

private:
    // Shows every value as AppState holds it now.
    void refresh();
    QCoro::Task<> setReminders(bool on);
    QCoro::Task<> editInterval();
    QCoro::Task<> changePin();
    QCoro::Task<> copyDiagnosticLog();
    // Stores a preference through storing; on failure restoring puts back the old value and
    // the page shows what AppState holds.
    QCoro::Task<> store(QCoro::Task<> storing, std::function<QCoro::Task<>()> restoring);

    AppState& state_;
    QButtonGroup* theme_;
    ListTile* resetNotices_;
    QCheckBox* reminders_;
    ListTile* interval_;
    QCheckBox* crLicense_;
    ListTile* homeState_;
};

} // namespace ui
