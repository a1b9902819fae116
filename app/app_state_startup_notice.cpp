// AppState: the acknowledgement of the startup notice.
#include "app/app_state.h"

#include "app/preference_keys.h"

QCoro::Task<> AppState::loadStartupNotice()
{
    bool ok = false;
    const int version = (co_await read(preferenceKeys::startupNoticeVersion)).value_or(QString()).toInt(&ok);
    startupNoticeVersion_ = ok ? std::optional(version) : std::nullopt;
}

QCoro::Task<> AppState::acknowledgeStartupNotice()
{
    startupNoticeVersion_ = currentStartupNoticeVersion;
    const QDateTime now = clock_().toUTC();
    startupNoticeAckAt_ = now;
    co_await write(preferenceKeys::startupNoticeVersion, QString::number(currentStartupNoticeVersion));
    co_await write(preferenceKeys::startupNoticeAckAt, now.toString(Qt::ISODateWithMs));
    notifyListeners();
}
