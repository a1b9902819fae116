#pragma once

#include "app/services/box_scan.h"

#include <QString>
#include <QStringList>

// Reading a box label: the text that a text recogniser gave for a photo of a cartridge box,
// turned into brand, calibre, grain, load and count.
namespace services {

// The scan read from the label text. knownBrands and knownCalibers are the brands and calibres
// of the collection's lots; they are found like the built-in names (after them, so a built-in
// name wins over a lot's name that differs only in letter case). Names are matched character by
// character as literal text. Never fails: what is not found stays unset.
BoxScan parseBoxText(const QString& text, const QStringList& knownBrands = {}, const QStringList& knownCalibers = {});

} // namespace services
