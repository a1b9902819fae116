#pragma once

#include "app/data/record.h"

#include <QHash>
#include <QString>

class QFontMetrics;

namespace models {
class ItemKind;
}

namespace ui {

// The line under a row's title that tells the item apart from others of the same title: the
// first of its serial number, lot number, date acquired and storage location that its kind has
// and the record fills, after the field's name ("Serial number: 4410-B"). The value is shown as
// the item page shows it: a serial number whole, never masked, in a fixed-width face.
struct TellApartLine {
    QString text; // empty when the record fills none of them
    bool fixedPitch = false;
    bool operator==(const TellApartLine&) const = default;
};
TellApartLine tellApartLine(const models::ItemKind& kind, const data::Record& record);

// The line as it is painted in a width: whole where it fits; else its value whole after the
// field's name cut short, or the value alone where no letter of the name fits beside it; else
// the value cut in its middle, its start and its end kept. What tells two items apart is the
// value, and look-alike serial numbers often differ only at their end.
QString fitTellApartLine(const QString& line, const QFontMetrics& metrics, int width);

// The titles of one list, counted as the list is made, so that only rows whose title occurs more
// than once (ignoring case) carry the line that tells them apart.
class TitleRepeats {
public:
    void count(const QString& title);
    bool repeats(const QString& title) const;

private:
    QHash<QString, int> counts_;
};

} // namespace ui
