#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One collection item as the estate report and packet see it: its heir, trust, links, stored
// files and the full list of its saved details.
namespace models {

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

// The file's title, with its original name after " - " when that differs; the kind label when
// both are blank.
QString estateFileTitle(const EstateSourceFile& source);

struct EstateItem {
    const TableItemKind* kind = nullptr;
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

// The active items of every kind, in kind order, as the estate packet sees them (with trust
// names, attachment lines and resolved links), and every trust sorted by name.
struct GatheredEstate {
    EstateItems items;
    data::RecordList trusts;
};

} // namespace models
