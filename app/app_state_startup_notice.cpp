// AppState: the acknowledgement of the startup notice.
#include "app/app_state.h"

#include "app/preference_keys.h"
#include "app/preference_values.h"

QCoro::Task<> AppState::loadStartupNotice()
{
    // The number is taken from the stored text by wholeNumber, and the field changes only once the
    // read has ended.
    startupNoticeVersion_ = preferenceValues::wholeNumber(co_await read(preferenceKeys::startupNoticeVersion));
}

QCoro::Task<> AppState::acknowledgeStartupNotice()
{
    startupNoticeVersion_ = currentStartupNoticeVersion;
    // The clock is read once, so the field and the stored text name the same instant.
    const QDateTime now = clock_().toUTC();
    startupNoticeAckAt_ = now;
    co_await write(preferenceKeys::startupNoticeVersion, QString::number(currentStartupNoticeVersion));
    co_await write(preferenceKeys::startupNoticeAckAt, now.toString(Qt::ISODateWithMs));
    notifyListeners();
}
