#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace ui {

// One picked picture, used where it lies (the file is not copied).
struct PickedMediaFile {
    QString path; // the file-system path as the user chose it
    QString name; // the file's name as the user saw it

    bool operator==(const PickedMediaFile&) const = default;
};

// Pictures for an item, a document or a home tile. On a desktop host (every host of this build)
// they come from the own file dialogs and are used as they are on disk: the width and quality
// play no part. Empty when nothing was chosen. Callers hold the idle lock off around the call.
QCoro::Task<QList<PickedMediaFile>> pickGalleryPictures(double maxWidth, bool multiple = true, int imageQuality = 88);

// Several pictures through the multi-select dialog "Choose pictures", or one through the dialog
// "Choose a picture"; files without a file-system path are skipped. Empty when cancelled.
QCoro::Task<QList<PickedMediaFile>> pickPictureFiles(bool multiple);

// A picture taken with the host's camera; none at once on a host without a camera (every host of
// this build).
QCoro::Task<std::optional<PickedMediaFile>> pickCameraPicture(int imageQuality = 88);

} // namespace ui
