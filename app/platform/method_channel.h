#pragma once

#include <QString>

#include <functional>

namespace platform {

// A named channel of method calls from the host to the application, inside the process. The
// application installs one handler per channel name; the host opens the channel and invokes
// methods on it. Calls carry no arguments and get no reply.
class MethodChannel {
public:
    using Handler = std::function<void(const QString& method)>;

    // Installs the application's handler for the channel name, replacing an earlier one.
    static void setMethodCallHandler(const QString& name, Handler handler);

    // Opened by the host; calls are delivered only while the channel is open.
    explicit MethodChannel(QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return name_; }

    // Delivers the call to the handler of this channel's name; dropped when there is none.
    void invokeMethod(const QString& method) const;

private:
    QString name_;
};

} // namespace platform
