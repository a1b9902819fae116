#pragma once

#include "app/data/record.h"
#include "app/models/field_definition.h"
#include "app/models/item_kind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One collection item as the estate report and packet see it: its heir, trust, links, stored
// files and the full list of its saved details.
namespace reports::estate {

// One line of an item's attachment list.
struct EstateAttachment {
    QString kindLabel; // "Photo" or "Document"
    QString title;
};

// A picture placed on a page of its own after an item's full sheet: a prepared picture or a
// rendered PDF page, kept in a file of the packet's work folder until the page is painted.
struct EstatePicture {
    QString caption;
    QString path;
};

// One stored photo or document of an item. Its content stays on disk and is read when the
// packet places the file; a path that is empty or cannot be read counts as an empty file.
struct EstateSourceFile {
    QString id;
    QString kindLabel;    // "Photo" or "Document"
    QString title;        // the photo's caption ("Photo" when none) or the document's label
    QString originalName; // the document's original name, or the photo's title
    QString extension;    // of the stored file, with its dot; may be empty
    QString path;         // the stored file
};

struct EstateItem {
    const models::TableItemKind* kind = nullptr;
    data::Record row;
    std::vector<EstateAttachment> attachments;
    std::vector<EstatePicture> pictures;
    std::vector<EstateSourceFile> sourceFiles;
    QStringList placedLines;
    std::optional<QString> linkedTitle;
    QStringList linkedItems;

    // The record's value under key as text, trimmed; empty when there is none.
    QString t(const QString& key) const;
    // The trust's name when the record is trust-owned and its trust was found; else empty.
    QString trust() const;
    // The kind's title of the record; never empty.
    QString title() const;
    // The kind id, a colon and the record's id.
    QString key() const;
};

using EstateItems = std::vector<EstateItem>;

// The items in the same order, each with its linked title resolved against the other items (or
// kept from the one looked up before) and the titles of the items linked to it.
EstateItems estateItemsWithLinks(const EstateItems& items);

inline const QString kNoHeirAssigned = QStringLiteral("No heir assigned");

struct HeirGroup {
    QString name;
    EstateItems items;
};

// The items by heir, heirs differing only in case together under the first one's spelling:
// named heirs by their lower-cased names in code-unit order, then "No heir assigned".
std::vector<HeirGroup> groupByHeir(const EstateItems& items);

struct EstateLine {
    QString label;
    QString value;
    bool operator==(const EstateLine&) const = default;
};

// The lines of the item's full sheet, in catalogue order; blank values and cleaning reminders
// left out, serial numbers in full.
std::vector<EstateLine> estateFullLines(const EstateItem& item);

// One stored value as printed text; none when there is nothing to print.
std::optional<QString> estateValue(const models::FieldSpec& fieldSpec, const data::Record& row);

} // namespace reports::estate
