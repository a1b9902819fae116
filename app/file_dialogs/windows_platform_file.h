#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "app/file_dialogs/platform_file.h"

#include <QFile>

namespace file_dialogs {

// A picked file of the Windows host, named by a Windows path.
class WindowsPlatformFile final : public PlatformFile {
public:
    // Throws ArgumentError "path cannot be empty when creating WindowsPlatformFile" for an empty path.
    static std::shared_ptr<const WindowsPlatformFile> fromPath(const QString& path);

    // The last component of the Windows path.
    QString name() const override { return name_; }
    // The file address made from the Windows path.
    QUrl uri() const override { return uri_; }
    // "WindowsPlatformFile(name: …, uri: …)".
    QString toString() const override;

    // A handle on the file at the path; it is read only when opened.
    std::unique_ptr<QFile> file() const;

    bool operator==(const WindowsPlatformFile& other) const { return name_ == other.name_ && uri_ == other.uri_; }

private:
    WindowsPlatformFile(QString path, QString name, QUrl uri)
        : path_(std::move(path)), name_(std::move(name)), uri_(std::move(uri))
    {
    }

    QString path_;
    QString name_;
    QUrl uri_;
};

} // namespace file_dialogs

#endif // Q_OS_WIN
