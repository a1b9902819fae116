/*
 * Copies the arguments byte for byte after a trial decoding of each, whose text is thrown away.
 */
#include "host/app_arguments.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace host {

namespace {

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut short at the end an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens as the QString is made, so hasError is asked afterwards.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

std::vector<std::string> appArgumentsFrom(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        const QByteArrayView bytes(argv[i]);
        arguments.push_back(isValidUtf8(bytes) ? std::string(bytes.data(), size_t(bytes.size())) : std::string());
    }
    return arguments;
}

} // namespace host
