#pragma once

#include "app/data/home_grid_bound.h"
#include "app/data/record.h"
#include "app/models/field_definition.h"
#include "app/models/item_kind.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

// The home tab's grid of tiles: four columns wide, each tile counting the items of one kind,
// optionally of one type and calibre. Stored as JSON under the setting "home_layout". Everything
// here is a pure computation on values.
namespace models {

// The settings key of the stored layout.
inline const QString kHomeLayoutKey = QStringLiteral("home_layout");

// One tile. A text field counts as set only when it is not blank after trimming.
class HomeSection {
public:
    QString id;                     // unique within the layout
    QString kindId;                 // "firearm", "suppressor", "bow", "ammo" or "accessory"
    std::optional<QString> type;    // rows whose type field equals it (kinds with a type field)
    std::optional<QString> caliber; // rows with this calibre
    std::optional<QString> label;   // title chosen by the user
    int width = 4;                  // 2 (half the grid) or 4 (the full grid)
    std::optional<int> row;         // grid row from 0
    std::optional<int> col;         // grid column, 0 or 2
    std::optional<QString> image;   // plain file name of the tile's picture in the attachment folder

    // The section from its stored JSON object; none for anything that is not a valid section.
    static std::optional<HomeSection> fromJson(const nlohmann::ordered_json& value);
    // "id", "kind", then "type", "caliber", "label" when set, "width", "row", "col" when given,
    // "image" when set; set texts as stored.
    nlohmann::ordered_json toJson() const;

    // The kind of kindId (kindById).
    const TableItemKind& kind() const;
    HomeSection at(int row, int col) const;

    // New values for copyWith: kindId and width as plain values; type, caliber, label and image as
    // functions giving the new value, so that they can also be cleared. Id, row and col stay.
    struct Changes {
        std::optional<QString> kindId{};
        std::optional<int> width{};
        std::function<std::optional<QString>()> type{};
        std::function<std::optional<QString>()> caliber{};
        std::function<std::optional<QString>()> label{};
        std::function<std::optional<QString>()> image{};
    };
    HomeSection copyWith(const Changes& changes) const;

    // The label; else the calibre and the type's plural, the type's plural, the calibre and the
    // kind's plural name, or the kind's plural name.
    QString title() const;
    // The values a new item made from the tile starts with.
    data::Record prefill() const;
    // The tile's row filter over a record of its kind.
    bool matches(const data::Record& record) const;

    // Equal JSON forms.
    bool operator==(const HomeSection& other) const;
};

// A section with the cell placeTiles gave it.
struct PlacedTile {
    HomeSection section;
    int row = 0;
    int col = 0;
};

// One placed tile per section, in list order: first the sections whose stored cell is valid (a row
// up to data::kHomeGridRowLimit, a column the width allows) and free, in list order; then the others
// flowing from the top left, never going back.
std::vector<PlacedTile> placeTiles(const std::vector<HomeSection>& sections);

class HomeLayout {
public:
    std::vector<HomeSection> sections;

    // One full-width tile per kind, in the order of allKinds.
    static HomeLayout standard();
    // The stored text; the standard layout for nothing, blank text, text that is not JSON and
    // JSON that holds no list of sections. Repeated ids get "-2", "-3", … appended.
    static HomeLayout decode(const std::optional<QString>& text);
    // {"version":2,"sections":[…]} as compact JSON.
    QString encode() const;

    // Every section with its placed cell, rows renumbered from 0 without gaps, in reading order.
    HomeLayout normalized() const;
    // The largest placed row plus one; 0 without sections.
    int rowCount() const;

    HomeLayout moveTile(const QString& id, int row, int col) const;
    // One step forward (1) or back (-1) in reading order; none when the tile cannot go there.
    std::optional<HomeLayout> stepTile(const QString& id, int direction) const;
    HomeLayout resizeTile(const QString& id, int width) const;
    HomeLayout addTile(const HomeSection& section) const;
    // "firearm-" and the smallest number from 1 that no section uses.
    QString newId() const;

    // Equal encodings of the normalized layouts.
    bool operator==(const HomeLayout& other) const;
};

// The kind's type field: the first of firearmType, category or bowType with choices; nullptr for
// suppressors and ammunition lots.
const FieldSpec* typeFieldOf(const ItemKind& kind);
// The plural of a type value ("Pistol" gives "Pistols"; "Other" gives "Other " and the kind's
// plural in lower case); the value itself when it has no plural of its own.
QString typePlural(const ItemKind& kind, const QString& type);

} // namespace models
