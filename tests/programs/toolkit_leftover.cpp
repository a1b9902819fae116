// Starts the toolkit as the program does, then writes the arguments it left after the program's
// path to the standard output, each ended by a zero byte.
#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    const QApplication application(argc, argv);
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        const QByteArray bytes = argument.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()) + 1, stdout);
    }
    return 0;
}
