#pragma once

#include "app/models/home_layout.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

// The pictures of home tiles: private files directly in the attachment folder, each named "tile-",
// a new id and the extension the cleaned picture was given. A section names its picture by that
// bare name; changing or removing a tile's picture only changes the name, and the files no layout
// names any more are swept away when the user leaves the home screen's edit mode.
namespace ui {

// "tile-" and a new id and the extension (".jpg" or ".png").
QString newTilePictureName(const QString& extension);
// A name the sweep may delete: "tile-", a lower-case UUID, then ".jpg" or ".png", nothing else.
bool isTilePictureName(const QString& name);

// What the editor asks the picker for: pictures at most this wide, as JPEGs of this quality. The
// desktop's picker hands over the file as it is, so storeTilePicture makes it so. The tile draws
// its picture in a circle of at most 48 logical pixels: this width covers that at any pixel ratio.
inline constexpr int kTilePictureWidth = 512;
inline constexpr int kTilePictureQuality = 85;

// The picked file cleaned of its camera details, made at most kTilePictureWidth wide and written
// as a new private tile picture in the folder, all on a worker thread; gives its name. Throws
// PhotoPrivacyException for a picture that cannot be cleaned and other errors for a failed read,
// decode or write.
QCoro::Task<QString> storeTilePicture(QString folder, QString pickedPath);

// The picture file of the section in the folder when it names one safely and it exists.
std::optional<QString> tilePictureFile(const QString& folder, const models::HomeSection& section);

// The names of the pictures the layout's sections use.
QSet<QString> tilePictureNames(const models::HomeLayout& layout);

// Deletes the tile pictures directly in the folder that no name in use names: plain files only,
// never links, sub-folders or files of any other name. Stops at the first failure. Gives the
// number deleted.
int deleteUnusedTilePictures(const QString& folder, const QSet<QString>& inUse);

} // namespace ui
