/*
 * Routes calls by channel name through one registry shared by the whole process. The handler is
 * looked up at each call, so it may be installed or replaced after a channel was opened.
 */
#include "app/platform/method_channel.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, MethodChannel::Handler>& handlers()
{
    static QHash<QString, MethodChannel::Handler> registry;
    return registry;
}

} // namespace

void MethodChannel::setMethodCallHandler(const QString& name, Handler handler)
{
    // An empty handler uninstalls the one in place, so later calls are dropped.
    if (handler)
        handlers().insert(name, std::move(handler));
    else
        handlers().remove(name);
}

MethodChannel::MethodChannel(QString name) : name_(std::move(name)) {}

MethodChannel::~MethodChannel() = default;

void MethodChannel::invokeMethod(const QString& method) const
{
    const auto found = handlers().constFind(name_);
    if (found == handlers().constEnd())
        return;
    // A copy: the handler may replace itself.
    const Handler handler = *found;
    handler(method);
}

} // namespace platform
