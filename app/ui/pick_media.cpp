/*
 * Turns what the file dialogs return into pairs of path and name. A gallery pick first requires a
 * desktop host, then goes through pickPictureFiles(), which chooses between the single and the
 * multiple dialog; both convert their results with pickedFrom(). The dialogs are awaited, so a
 * caller has its list only once the user has finished.
 */
#include "app/ui/pick_media.h"

#include "app/file_dialogs/file_picker.h"
#include "app/file_dialogs/file_type_filters.h"
#include "app/platform/host_capabilities.h"
#include "app/util/errors.h"

namespace ui {

namespace {

// None for a null file or one without a file-system path, so callers must test the result before
// appending it.
std::optional<PickedMediaFile> pickedFrom(const file_dialogs::PlatformFilePtr& file)
{
    if (!file)
        return std::nullopt;
    const std::optional<QString> path = file->path();
    if (!path)
        return std::nullopt;
    return PickedMediaFile{*path, file->name()};
}

QCoro::Task<QList<PickedMediaFile>> pickSeveral()
{
    QCoro::Task<QList<file_dialogs::PlatformFilePtr>> picking = file_dialogs::FilePicker::pickFiles();
    const QList<file_dialogs::PlatformFilePtr> files = co_await std::move(picking);
    QList<PickedMediaFile> picked;
    for (const file_dialogs::PlatformFilePtr& file : files) {
        if (std::optional<PickedMediaFile> one = pickedFrom(file))
            picked.append(*one);
    }
    co_return picked;
}

QCoro::Task<QList<PickedMediaFile>> pickOne()
{
    QCoro::Task<file_dialogs::PlatformFilePtr> picking = file_dialogs::FilePicker::pickFile(
        file_dialogs::FileType::custom, file_dialogs::pictureExtensions(), QStringLiteral("Choose a picture"));
    const file_dialogs::PlatformFilePtr file = co_await std::move(picking);
    QList<PickedMediaFile> picked;
    if (std::optional<PickedMediaFile> one = pickedFrom(file))
        picked.append(*one);
    co_return picked;
}

} // namespace

// As a coroutine it delivers the StateError to whoever awaits the task, not at the call itself.
QCoro::Task<QList<PickedMediaFile>> pickGalleryPictures(double maxWidth, bool multiple, int imageQuality)
{
    Q_UNUSED(maxWidth)
    Q_UNUSED(imageQuality)
    if (!platform::hostCapabilities().isDesktop)
        throw StateError("This host offers no picture gallery");
    QCoro::Task<QList<PickedMediaFile>> picking = pickPictureFiles(multiple);
    co_return co_await std::move(picking);
}

QCoro::Task<QList<PickedMediaFile>> pickPictureFiles(bool multiple)
{
    // Not a coroutine itself: the chosen picker's task goes to the caller unchanged.
    return multiple ? pickSeveral() : pickOne();
}

QCoro::Task<std::optional<PickedMediaFile>> pickCameraPicture(int imageQuality)
{
    Q_UNUSED(imageQuality)
    if (!platform::hostCapabilities().hasCamera)
        co_return std::nullopt;
    throw StateError("This host offers no camera");
}

} // namespace ui
