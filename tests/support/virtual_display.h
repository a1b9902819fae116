#pragma once

#include "support/end_process.h"

#include <QByteArray>
#include <QProcess>

// An X display of its own for one test: an Xvfb server started for it and stopped afterwards,
// for what only a real window system can do (a window manager's request to close a window).
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // Without -noreset the server starts over whenever its last client leaves: a test that
        // looks at the display before the program under test has connected would, on leaving,
        // turn away the program's connection made during that restart.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted(10000))
            return;
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            name_ = ':' + number;
    }
    ~VirtualDisplay() { endProcess(server_); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display name, such as ":3"; empty when the server could not be started.
    const QByteArray& name() const { return name_; }

private:
    QProcess server_;
    QByteArray name_;
};
