// The home layout: any stored text decodes, and every operation on the result, with any row,
// column, width or direction, gives a layout whose tiles sit in valid, distinct cells with rows
// numbered from 0 without gaps, and whose stored form decodes to the same layout.
#include "app/models/home_layout.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <utility>

using models::HomeLayout;

namespace {

// The layout's placement claims every cell once, in the grid's columns.
void checkPlacement(const HomeLayout& layout)
{
    std::set<std::pair<int, int>> claimed;
    int rows = 0;
    for (const models::PlacedTile& tile : models::placeTiles(layout.sections)) {
        // A stored width may lie outside the grid: 9 counts as 4 here, so that tile fits only at
        // column 0.
        const int width = std::clamp(tile.section.width, 1, 4);
        fuzz::check(tile.row >= 0 && tile.col >= 0 && tile.col + width <= 4, "a tile lies inside the grid",
                    tile.section.id);
        // A tile at row 0, column 2 with width 2 claims (0,2) and (0,3); insert reports false for
        // a cell already taken.
        for (int col = tile.col; col < tile.col + width; ++col)
            fuzz::check(claimed.insert({tile.row, col}).second, "no two tiles share a cell", tile.section.id);
        rows = std::max(rows, tile.row + 1);
    }
    fuzz::check(layout.rowCount() == rows, "the row count is the last placed row plus one", layout.encode());
}

// Expects a layout that came from normalized() or from an operation on such a layout. A freshly
// decoded one gets checkPlacement alone.
void checkNormalized(const HomeLayout& layout)
{
    checkPlacement(layout);
    std::set<int> rows;
    for (const models::HomeSection& section : layout.sections) {
        // Stops the run on a missing row, so the dereference below always has a value.
        fuzz::check(section.row && section.col, "a normalized section has its cell", layout.encode());
        rows.insert(*section.row);
    }
    // The set holds distinct rows, so {0, 1, 2} passes, while {0, 2} fails because its last row is
    // 2 and its size less one is 1.
    fuzz::check(rows.empty() || (*rows.begin() == 0 && *rows.rbegin() == int(rows.size()) - 1),
                "normalized rows run from 0 without gaps", layout.encode());
    const HomeLayout back = HomeLayout::decode(layout.encode());
    fuzz::check(back.encode() == layout.encode(), "a normalized layout reads back as stored", layout.encode());
    fuzz::check(layout.normalized().encode() == layout.encode(), "normalizing twice changes nothing", layout.encode());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    // The first 16 bytes drive the operations and the rest is the stored layout, so an input of 16
    // bytes or fewer starts from an empty text.
    const std::string operations = provider.ConsumeBytesAsString(16);
    const std::string stored = provider.ConsumeRemainingBytesAsString();
    HomeLayout layout = HomeLayout::decode(QString::fromStdString(stored));
    if (layout.sections.size() > 64)
        return 0; // a longer grid only makes each run slower
    checkPlacement(layout);
    layout = layout.normalized();
    checkNormalized(layout);

    FuzzedDataProvider steps(reinterpret_cast<const uint8_t*>(operations.data()), operations.size());
    // Each round uses at least one byte, which bounds the loop at 16 rounds. When the bytes run
    // out within a round, the provider returns the lowest value of each range, so the round still
    // completes.
    while (steps.remaining_bytes() > 0) {
        // With no sections the id belongs to no tile, so the operations are also tried on an
        // unknown id.
        const QString id = layout.sections.empty()
            ? layout.newId()
            : layout.sections[steps.ConsumeIntegralInRange<size_t>(0, layout.sections.size() - 1)].id;
        switch (steps.ConsumeIntegralInRange(0, 3)) {
        case 0:
            layout = layout.moveTile(id, steps.ConsumeIntegral<int>(), steps.ConsumeIntegral<int>());
            break;
        // An empty result leaves the layout as it was.
        case 1:
            if (std::optional<HomeLayout> stepped = layout.stepTile(id, steps.ConsumeIntegral<int>()))
                layout = *stepped;
            break;
        case 2:
            layout = layout.resizeTile(id, steps.ConsumeBool() ? 2 : 4);
            break;
        default: {
            models::HomeSection section;
            section.id = layout.newId();
            section.kindId = QStringLiteral("firearm");
            section.width = steps.ConsumeBool() ? 2 : 4;
            // Row and column are not set here; checkNormalized then demands that the added section
            // has both.
            layout = layout.addTile(section);
            break;
        }
        }
        // Checking after every step stops the run at the first operation that breaks a rule.
        checkNormalized(layout);
    }
    return 0;
}
