#pragma once

#include "app/file_dialogs/platform_file.h"

namespace file_dialogs {

// A picked file of the Linux host, named by a local path.
class LocalPlatformFile final : public PlatformFile {
public:
    // Throws ArgumentError for an empty path.
    static std::shared_ptr<const LocalPlatformFile> fromPath(const QString& path);

    QString name() const override { return name_; }
    QUrl uri() const override { return uri_; }
    QString toString() const override;

    bool operator==(const LocalPlatformFile& other) const { return name_ == other.name_ && uri_ == other.uri_; }

private:
    LocalPlatformFile(QString name, QUrl uri) : name_(std::move(name)), uri_(std::move(uri)) {}

    QString name_;
    QUrl uri_;
};

} // namespace file_dialogs
