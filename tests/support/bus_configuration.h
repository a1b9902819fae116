#pragma once

#include <QString>

// The configuration of a session bus that a test starts: it lets every client own and call any
// name, and starts only the services whose activation files lie in the folder given, never one
// installed on the machine (a notification daemon that cannot start without a display, say).
// It listens at the address given, unless the bus is told one where it starts.
inline QString testBusConfiguration(const QString& services, const QString& listen)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <servicedir>%2</servicedir>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(listen.toHtmlEscaped(), services.toHtmlEscaped());
}
