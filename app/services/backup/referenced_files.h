#pragma once

#include "app/services/backup/table_rows.h"

#include <QStringList>

namespace services {

// The distinct picture names of the home layout stored in the app_settings rows ("home_layout"),
// in section order, each reduced to its safe bare name; rejected names are left out.
QStringList homeTilePictures(const TableRows& appSettings);
// The same from the stored layout text.
QStringList homeTilePictures(const std::optional<QString>& layoutText);

} // namespace services
