/*
 * Turns the stored home layout into tiles with grid cells and back, and computes each edit of that
 * grid as a new layout. Decoding yields sections whose cells may be absent, out of bounds or in
 * conflict; placement settles those, and normalizing writes the settled cells back with empty rows
 * closed. The edits start from a normalized layout, which is what lets them dereference row and
 * col, and they normalize again after changing cells. No layout method changes the object it is
 * called on. On the item side, a section's type and calibre drive its title, the starting values
 * of a new item and the row filter.
 */
#include "app/models/home_layout.h"

#include "app/data/attachment_files.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace models {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kGridColumns = 4;
constexpr int kFullWidth = 4;
constexpr int kHalfWidth = 2;
// Written by encode only; decode does not look at the version and also accepts a bare array of
// sections.
constexpr int kStoredVersion = 2;

// Blank text counts as unset throughout, so a label of three spaces neither becomes a title nor is
// written to the JSON.
bool isSet(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A text member; none when absent, null or not a text.
std::optional<QString> textMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return fromUtf8(found->get<std::string>());
}

// A whole number of 0 or more; none otherwise (negative, fractional, text, absent).
std::optional<int> cellMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // numbers and reading a huge one as int64 would change its value. Parsed numbers without a
    // minus sign arrive here; 2.0 is a floating-point number and gives none.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= std::uint64_t(INT_MAX) ? std::optional(int(value)) : std::nullopt;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return value >= 0 && value <= INT_MAX ? std::optional(int(value)) : std::nullopt;
    }
    return std::nullopt;
}

// A plain file name that is also a safe stored name: tile pictures live in the attachment folder
// and their names come from stored layouts and backups.
bool isPlainFileName(const QString& name)
{
    return data::safeStoredFileName(name) == name;
}

bool isKindId(const QString& id)
{
    return std::any_of(allKinds().begin(), allKinds().end(), [&](const TableItemKind* kind) { return kind->id() == id; });
}

// Trimmed and lower-cased text form of a value; no value is the empty text.
QString comparable(const data::Value& value)
{
    return value.toString().trimmed().toLower();
}

// Width is a public member and can hold any int, so placement works with 1 to 4. A width above 4
// would never fit in a row, and the search in placeTiles would not end.
int placementWidth(const HomeSection& section)
{
    return std::clamp(section.width, 1, kGridColumns);
}

// The claimed cells of the grid, by row and column.
class Claims {
public:
    // Checks the half-open range from col to col + width: width 2 at column 2 looks at cells 2 and
    // 3. Rows are unbounded, since only claimed cells are stored.
    bool isFree(int row, int col, int width) const
    {
        for (int c = col; c < col + width; ++c) {
            if (cells_.count({row, c}))
                return false;
        }
        return true;
    }
    void claim(int row, int col, int width)
    {
        for (int c = col; c < col + width; ++c)
            cells_.insert({row, c});
    }

private:
    std::set<std::pair<int, int>> cells_;
};

std::optional<size_t> indexOf(const std::vector<HomeSection>& sections, const QString& id)
{
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].id == id)
            return i;
    }
    return std::nullopt;
}

const QHash<QString, QString>& typePlurals()
{
    // Looked up by exact spelling, so "pistol" finds nothing and typePlural hands it back
    // unchanged.
    static const QHash<QString, QString> plurals{
        {"Pistol", "Pistols"},
        {"Revolver", "Revolvers"},
        {"Rifle", "Rifles"},
        {"Shotgun", "Shotguns"},
        {"Short-barreled rifle (SBR)", "SBRs"},
        {"Short-barreled shotgun (SBS)", "SBSs"},
        {"Machine gun", "Machine guns"},
        {"Muzzleloader", "Muzzleloaders"},
        {"Compound", "Compound bows"},
        {"Recurve", "Recurve bows"},
        {"Longbow", "Longbows"},
        {"Crossbow", "Crossbows"},
        {"Optic", "Optics"},
        {"Magazine", "Magazines"},
        {"Holster", "Holsters"},
        {"Light", "Lights"},
        {"Laser", "Lasers"},
        {"Sling", "Slings"},
        {"Case / Safe", "Cases / Safes"},
        {"Mount / Rings", "Mounts / Rings"},
        {"Stock / Grip", "Stocks / Grips"},
        {"Bipod", "Bipods"},
        {"Cleaning", "Cleaning gear"},
        {"Ear / Eye protection", "Ear / Eye protection"},
    };
    return plurals;
}

} // namespace

// --- HomeSection ---------------------------------------------------------------------------

std::optional<HomeSection> HomeSection::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    // An unknown kind rejects the whole section, because title, prefill and matches all look the
    // kind up by this id. Problems in the remaining members only fall back to a default or leave
    // the member unset.
    const std::optional<QString> kindId = textMember(value, "kind");
    if (!kindId || !isKindId(*kindId))
        return std::nullopt;

    HomeSection section;
    section.kindId = *kindId;
    const std::optional<QString> id = textMember(value, "id");
    // Several entries without an id can end up with the same kind id here; decode makes them
    // unique afterwards.
    section.id = id && !id->isEmpty() ? *id : *kindId;
    section.type = textMember(value, "type");
    section.caliber = textMember(value, "caliber");
    section.label = textMember(value, "label");
    const auto width = value.find("width");
    // Compared as a double, so 2 and 2.0 both mean half width. Everything else, such as 3, the
    // text "2" or a missing member, becomes full width.
    section.width = width != value.end() && width->is_number() && width->get<double>() == kHalfWidth ? kHalfWidth
                                                                                                     : kFullWidth;
    section.row = cellMember(value, "row");
    section.col = cellMember(value, "col");
    // A name that fails the check costs the tile only its picture, not its place in the layout.
    const std::optional<QString> image = textMember(value, "image");
    if (image && isPlainFileName(*image))
        section.image = image;
    return section;
}

Json HomeSection::toJson() const
{
    // ordered_json keeps insertion order, so the order of these statements is the order in the
    // stored text. Texts that are absent or blank are both left out, which makes them equal for
    // operator==.
    Json json = Json::object();
    json["id"] = utf8(id);
    json["kind"] = utf8(kindId);
    if (isSet(type))
        json["type"] = utf8(*type);
    if (isSet(caliber))
        json["caliber"] = utf8(*caliber);
    if (isSet(label))
        json["label"] = utf8(*label);
    json["width"] = width;
    if (row)
        json["row"] = *row;
    if (col)
        json["col"] = *col;
    if (isSet(image))
        json["image"] = utf8(*image);
    return json;
}

const TableItemKind& HomeSection::kind() const
{
    return kindById(kindId);
}

HomeSection HomeSection::at(int newRow, int newCol) const
{
    HomeSection copy = *this;
    copy.row = newRow;
    copy.col = newCol;
    return copy;
}

HomeSection HomeSection::copyWith(const Changes& changes) const
{
    HomeSection copy = *this;
    if (changes.kindId)
        copy.kindId = *changes.kindId;
    if (changes.width)
        copy.width = *changes.width;
    // These four are functions so that two cases stay apart: an empty function keeps the old
    // value, while a function returning no value clears it.
    if (changes.type)
        copy.type = changes.type();
    if (changes.caliber)
        copy.caliber = changes.caliber();
    if (changes.label)
        copy.label = changes.label();
    if (changes.image)
        copy.image = changes.image();
    return copy;
}

QString HomeSection::title() const
{
    if (isSet(label))
        return label->trimmed();
    const ItemKind& itemKind = kind();
    // A type counts only if the kind has a type field; otherwise the title ignores it, as prefill
    // and matches do. With calibre "9mm" and type "Pistol" the title is "9mm Pistols"; with the
    // calibre alone it is "9mm" and the kind's plural.
    const bool typed = isSet(type) && typeFieldOf(itemKind);
    const std::optional<QString> plural = typed ? std::optional(typePlural(itemKind, type->trimmed())) : std::nullopt;
    const std::optional<QString> calibre = isSet(caliber) ? std::optional(caliber->trimmed()) : std::nullopt;
    if (calibre && plural)
        return *calibre + u' ' + *plural;
    if (plural)
        return *plural;
    if (calibre)
        return *calibre + u' ' + itemKind.plural();
    return itemKind.plural();
}

data::Record HomeSection::prefill() const
{
    data::Record values;
    const ItemKind& itemKind = kind();
    if (const FieldSpec* field = typeFieldOf(itemKind); field && isSet(type)) {
        const QString wanted = type->trimmed();
        QString value = wanted;
        // Takes over the menu's own spelling when only the case differs, so a tile typed "pistol"
        // prefills "Pistol" if that is an option. Text that matches no option is kept, trimmed.
        for (const QString& choice : field->options) {
            if (choice.compare(wanted, Qt::CaseInsensitive) == 0) {
                value = choice;
                break;
            }
        }
        values.set(field->key, value);
    }
    if (isSet(caliber) && itemKind.hasField(QStringLiteral("caliber")))
        values.set(QStringLiteral("caliber"), caliber->trimmed());
    return values;
}

bool HomeSection::matches(const data::Record& record) const
{
    // Both conditions must hold, and an unset one lets every record pass. The comparison ignores
    // case and outer spaces. A record without a calibre compares as empty text and so fails any
    // tile that has a calibre set.
    if (const FieldSpec* field = typeFieldOf(kind()); field && isSet(type)) {
        if (comparable(record.value(field->key)) != type->trimmed().toLower())
            return false;
    }
    if (isSet(caliber) && comparable(record.value(QStringLiteral("caliber"))) != caliber->trimmed().toLower())
        return false;
    return true;
}

bool HomeSection::operator==(const HomeSection& other) const
{
    // Comparing the dumps rather than the members means that a blank label equals no label, while
    // " A" and "A" still differ.
    return toJson().dump() == other.toJson().dump();
}

// --- Placement -----------------------------------------------------------------------------

std::vector<PlacedTile> placeTiles(const std::vector<HomeSection>& sections)
{
    Claims claims;
    std::vector<std::optional<std::pair<int, int>>> cells(sections.size());

    // Stored cells are claimed before anything flows, so a tile without a cell cannot take a place
    // that a later tile has stored. If two tiles store overlapping cells, the earlier one keeps
    // its cell and the other joins the second pass.
    for (size_t i = 0; i < sections.size(); ++i) {
        const HomeSection& section = sections[i];
        if (!section.row || !section.col)
            continue;
        const int width = placementWidth(section);
        const int row = *section.row;
        const int col = *section.col;
        // A full tile can start only at column 0, a narrower one at 0 or 2, so half tiles line up
        // in two columns.
        const bool validColumn = width >= kFullWidth ? col == 0 : (col == 0 || col == kHalfWidth);
        const bool validRow = row >= 0 && row <= data::kHomeGridRowLimit;
        if (!validColumn || !validRow || !claims.isFree(row, col, width))
            continue;
        claims.claim(row, col, width);
        cells[i] = std::pair(row, col);
    }

    // This cursor is shared by all flowing tiles and only moves forward, which keeps them in list
    // order even if a gap stays behind. Example: B, half width, is stored at row 0, column 2, and
    // A, full width, has no cell. A fails at column 0 because B holds cells 2 and 3, steps to
    // column 2, no longer fits, wraps, and lands in row 1.
    int row = 0;
    int col = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (cells[i])
            continue;
        const int width = placementWidth(sections[i]);
        for (;;) {
            if (col + width > kGridColumns) {
                ++row;
                col = 0;
            }
            if (claims.isFree(row, col, width)) {
                claims.claim(row, col, width);
                cells[i] = std::pair(row, col);
                break;
            }
            col += kHalfWidth;
        }
        col += width;
        if (col >= kGridColumns) {
            ++row;
            col = 0;
        }
    }

    std::vector<PlacedTile> placed;
    placed.reserve(sections.size());
    // Every entry has a cell by now: the first pass set it or the second looped until it found
    // one.
    for (size_t i = 0; i < sections.size(); ++i)
        placed.push_back({sections[i], cells[i]->first, cells[i]->second});
    return placed;
}

// --- HomeLayout ----------------------------------------------------------------------------

HomeLayout HomeLayout::standard()
{
    HomeLayout layout;
    for (const TableItemKind* kind : allKinds()) {
        HomeSection section;
        section.id = kind->id();
        section.kindId = kind->id();
        section.width = kFullWidth;
        layout.sections.push_back(section);
    }
    return layout;
}

HomeLayout HomeLayout::decode(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return standard();
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing.
    Json value = Json::parse(utf8(*text), nullptr, false);
    if (value.is_discarded())
        return standard();
    if (value.is_object()) {
        const auto found = value.find("sections");
        // The conditional yields a separate value, so the array is copied out before the object
        // that holds it is overwritten. An object without "sections" becomes null and ends in the
        // standard layout.
        value = found != value.end() ? *found : Json();
    }
    if (!value.is_array())
        return standard();

    // An empty array, or one whose entries are all invalid, gives a layout without tiles, not the
    // standard one.
    HomeLayout layout;
    QSet<QString> taken;
    for (const Json& entry : value) {
        std::optional<HomeSection> section = HomeSection::fromJson(entry);
        if (!section)
            continue;
        if (taken.contains(section->id)) {
            // Three entries called "firearm" become "firearm", "firearm-2" and "firearm-3". A
            // stored "firearm-2" that follows them is itself a repeat by then and becomes
            // "firearm-2-2".
            int number = 2;
            while (taken.contains(section->id + u'-' + QString::number(number)))
                ++number;
            section->id += u'-' + QString::number(number);
        }
        taken.insert(section->id);
        layout.sections.push_back(*section);
    }
    return layout;
}

QString HomeLayout::encode() const
{
    Json json = Json::object();
    json["version"] = kStoredVersion;
    Json list = Json::array();
    for (const HomeSection& section : sections)
        list.push_back(section.toJson());
    json["sections"] = std::move(list);
    return fromUtf8(json.dump());
}

HomeLayout HomeLayout::normalized() const
{
    const std::vector<PlacedTile> placed = placeTiles(sections);
    // The set is sorted and free of duplicates, so numbering it in order closes gaps and keeps the
    // sequence: rows 0, 3 and 7 become 0, 1 and 2.
    std::set<int> rowsInUse;
    for (const PlacedTile& tile : placed)
        rowsInUse.insert(tile.row);
    QHash<int, int> renumbered;
    int next = 0;
    for (const int row : rowsInUse)
        renumbered.insert(row, next++);

    std::vector<HomeSection> ordered;
    ordered.reserve(placed.size());
    for (const PlacedTile& tile : placed)
        ordered.push_back(tile.section.at(renumbered.value(tile.row), tile.col));
    // The comparison dereferences row and col, which is valid because at() has just set both on
    // every section.
    std::stable_sort(ordered.begin(), ordered.end(), [](const HomeSection& a, const HomeSection& b) {
        return std::pair(*a.row, *a.col) < std::pair(*b.row, *b.col);
    });
    return HomeLayout{std::move(ordered)};
}

int HomeLayout::rowCount() const
{
    int count = 0;
    // Counts the placed rows without closing gaps, so a single tile placed in row 3 gives 4.
    for (const PlacedTile& tile : placeTiles(sections))
        count = std::max(count, tile.row + 1);
    return count;
}

HomeLayout HomeLayout::moveTile(const QString& id, int row, int col) const
{
    const HomeLayout base = normalized();
    const std::optional<size_t> index = indexOf(base.sections, id);
    if (!index)
        return base;
    const HomeSection moved = base.sections[*index];
    const int width = placementWidth(moved);
    const int oldRow = *moved.row;
    const int oldCol = *moved.col;
    const int targetRow = std::clamp(row, 0, data::kHomeGridRowLimit);
    // Snaps to a column the width allows: a half tile dropped on column 1 goes to 0 and on column
    // 3 to 2, while a full tile always goes to 0.
    const int targetCol = width < kFullWidth && col >= kHalfWidth ? kHalfWidth : 0;
    if (targetRow == oldRow && targetCol == oldCol)
        return base;

    std::vector<HomeSection> others;
    for (const HomeSection& section : base.sections) {
        if (section.id != id)
            others.push_back(section);
    }
    std::vector<size_t> overlapped;
    for (size_t i = 0; i < others.size(); ++i) {
        const HomeSection& other = others[i];
        // Two tiles in one row overlap when each starts before the other ends. A half tile can hit
        // one tile at most; a full tile can hit two half tiles.
        if (*other.row == targetRow && *other.col < targetCol + width && targetCol < *other.col + placementWidth(other))
            overlapped.push_back(i);
    }

    if (overlapped.empty()) {
        // a free cell: nothing else moves
    } else if (width >= kFullWidth) {
        // The moved tile filled its old row alone, so whatever it displaces fits there with its
        // columns unchanged.
        for (const size_t i : overlapped)
            others[i] = others[i].at(oldRow, *others[i].col); // the two rows swap
    } else if (overlapped.size() == 1 && placementWidth(others[overlapped.front()]) == width) {
        others[overlapped.front()] = others[overlapped.front()].at(oldRow, oldCol); // the two half tiles swap
    } else {
        // A half tile dropped on a full one cannot swap with it, since its old place is too
        // narrow. Instead, everything from the target row down shifts by one, and the moved tile
        // gets the opened row to itself.
        for (HomeSection& other : others) {
            if (*other.row >= targetRow)
                other = other.at(*other.row + 1, *other.col);
        }
    }
    others.push_back(moved.at(targetRow, targetCol));
    // The moved tile was appended at the end, and its old row may now be empty; normalizing
    // restores reading order and closes that gap.
    return HomeLayout{std::move(others)}.normalized();
}

std::optional<HomeLayout> HomeLayout::stepTile(const QString& id, int direction) const
{
    const HomeLayout base = normalized();
    const std::optional<size_t> index = indexOf(base.sections, id);
    if (!index)
        return std::nullopt;
    const HomeSection& section = base.sections[*index];
    const int row = *section.row;
    const int col = *section.col;
    int targetRow = row;
    int targetCol = 0;
    // A half tile steps through single cells: forward from column 0 goes to column 2 of the same
    // row, and from column 2 to column 0 of the next. Backward is the mirror image. A full tile
    // steps by whole rows.
    if (section.width < kFullWidth) {
        if (direction > 0) {
            targetRow = col == 0 ? row : row + 1;
            targetCol = col == 0 ? kHalfWidth : 0;
        } else {
            targetRow = col == kHalfWidth ? row : row - 1;
            targetCol = col == kHalfWidth ? 0 : kHalfWidth;
        }
    } else {
        targetRow = row + std::clamp(direction, -1, 1);
    }
    if (targetRow < 0)
        return std::nullopt;
    HomeLayout result = base.moveTile(id, targetRow, targetCol);
    // Detects a step that leads nowhere: a full tile in the last row moves one row down,
    // normalizing closes the gap it left, and the encoding is the same as before.
    if (result.encode() == base.encode())
        return std::nullopt;
    return result;
}

HomeLayout HomeLayout::resizeTile(const QString& id, int width) const
{
    HomeLayout base = normalized();
    const std::optional<size_t> index = indexOf(base.sections, id);
    if (!index || base.sections[*index].width == width)
        return base;
    const int row = *base.sections[*index].row;
    // The resized tile goes to column 0 even if it stood on the right, since a full tile can start
    // only there. When it shrinks, the other tiles keep their cells and the right half stays free.
    HomeSection resized = base.sections[*index].at(row, 0);
    resized.width = width;
    if (width >= kFullWidth) {
        // Makes room for a neighbour that no longer fits. With half tiles A and B in row 0 and C
        // in row 1, widening B leaves B in row 0, puts A in row 1 and C in row 2. Without a
        // neighbour, row 1 stays empty and normalizing closes it.
        for (size_t i = 0; i < base.sections.size(); ++i) {
            HomeSection& other = base.sections[i];
            if (i == *index)
                continue;
            if (*other.row == row)
                other = other.at(row + 1, 0); // the former neighbour starts the next row
            else if (*other.row > row)
                other = other.at(*other.row + 1, *other.col);
        }
    }
    base.sections[*index] = resized;
    return base.normalized();
}

HomeLayout HomeLayout::addTile(const HomeSection& section) const
{
    HomeLayout base = normalized();
    if (base.sections.empty())
        return HomeLayout{{section.at(0, 0)}}.normalized();
    // Normalized order is reading order, so back() is the bottom right tile. A new half tile joins
    // it only if that tile is a half one at column 0; otherwise the new tile opens a row.
    const HomeSection& last = base.sections.back();
    const bool besideLast = section.width <= kHalfWidth && last.width <= kHalfWidth && *last.col == 0;
    base.sections.push_back(besideLast ? section.at(*last.row, kHalfWidth) : section.at(*last.row + 1, 0));
    return base.normalized();
}

QString HomeLayout::newId() const
{
    QSet<QString> used;
    for (const HomeSection& section : sections)
        used.insert(section.id);
    // Ends because the used ids are finite. Gaps are filled first: with "firearm-1" and
    // "firearm-3" in use, the result is "firearm-2". The prefix is the same whatever kind the new
    // tile will have.
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("firearm-") + QString::number(number);
        if (!used.contains(candidate))
            return candidate;
    }
}

bool HomeLayout::operator==(const HomeLayout& other) const
{
    // Normalizing first makes a tile without a cell equal to the same tile stored with the cell it
    // would flow to.
    return normalized().encode() == other.normalized().encode();
}

// --- Types -----------------------------------------------------------------------------------

const FieldSpec* typeFieldOf(const ItemKind& kind)
{
    static const QStringList typeKeys{QStringLiteral("firearmType"), QStringLiteral("category"),
                                      QStringLiteral("bowType")};
    // The order of the kind's fields decides which one is found, not the order of the keys above.
    // A field with one of these keys but no options is passed over.
    for (const FieldSpec* field : kind.fields()) {
        if (typeKeys.contains(field->key) && !field->options.isEmpty())
            return field;
    }
    return nullptr;
}

QString typePlural(const ItemKind& kind, const QString& type)
{
    // Handled apart from the table because the result depends on the kind: a plural of "Bows"
    // gives "Other bows".
    if (type == QLatin1String("Other"))
        return QStringLiteral("Other ") + kind.plural().toLower();
    return typePlurals().value(type, type);
}

} // namespace models
