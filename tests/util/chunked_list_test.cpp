/*
 * Compares ChunkedList<int> with a plain std::vector that goes through the same edits. An edit is
 * a list of places to remove and a list of Inserts, both counted in the places of the list before
 * the edit and both in ascending order; patched takes them and gives a new list. Values are
 * compared for content, and addresses of elements for sharing, as two lists can only give the same
 * address if they hold the same chunk.
 */
#include "app/util/chunked_list.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

// A chunked list patched again and again holds what the same edits of a plain vector hold, and
// shares every chunk an edit did not reach.
namespace {

using Values = ChunkedList<int>;

std::vector<int> valuesOf(const Values& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// The values of the vector less those at removed, with the inserts put in: the reference.
std::vector<int> patchedVector(const std::vector<int>& values, const std::vector<std::size_t>& removed,
                               const std::vector<Values::Insert>& inserted)
{
    std::vector<int> made;
    auto next = inserted.begin();
    // Goes one place past the last value, so that an insert whose before equals the size is put in
    // at the end.
    for (std::size_t place = 0; place <= values.size(); ++place) {
        // next only moves forward, so the inserts must be sorted by before. They go in ahead of
        // the value at their place even when that value is removed, which is how a removal and an
        // insert at one place make a changed value.
        for (; next != inserted.end() && next->before == place; ++next)
            made.push_back(next->value);
        if (place < values.size() && !std::binary_search(removed.begin(), removed.end(), place))
            made.push_back(values[place]);
    }
    return made;
}

TEST(ChunkedList, patchesHoldWhatTheSameEditsOfAVectorHold)
{
    constexpr std::size_t chunk = Values::chunkSize;
    // Each value is ten times its place, so that a value found in the patched list tells where it
    // stood in the old one. The 7 extra values keep the size from being a multiple of the chunk
    // size.
    std::vector<int> start(5 * chunk + 7);
    for (std::size_t i = 0; i < start.size(); ++i)
        start[i] = int(i) * 10;
    const struct {
        const char* name;
        std::vector<std::size_t> removed;
        std::vector<Values::Insert> inserted;
    } cases[] = {
        {"nothing", {}, {}},
        {"one value gone", {chunk + 3}, {}},
        {"one value put in", {}, {{chunk + 3, -1}}},
        {"one value changed", {chunk + 3}, {{chunk + 3, -1}}},
        {"values put in at both ends", {}, {{0, -1}, {start.size(), -2}}},
        {"the first and the last gone", {0, start.size() - 1}, {}},
        {"a value put in where a chunk starts", {}, {{2 * chunk, -1}}},
        {"a chunk's values all gone",
         [] {
             std::vector<std::size_t> all;
             for (std::size_t i = chunk; i < 2 * chunk; ++i)
                 all.push_back(i);
             return all;
         }(),
         {}},
        {"a chunk grown past twice its size",
         {},
         [] {
             std::vector<Values::Insert> many;
             for (int i = 0; i < int(2 * chunk + 5); ++i)
                 many.push_back({3 * chunk + 1, -i});
             return many;
         }()},
        {"several values put in at one place keep their order", {}, {{10, -1}, {10, -2}, {10, -3}}},
    };
    const Values list(start);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Values patched = list.patched(c.removed, c.inserted);
        const std::vector<int> expected = patchedVector(start, c.removed, c.inserted);
        EXPECT_EQ(valuesOf(patched), expected);
        ASSERT_EQ(patched.size(), expected.size());
        for (std::size_t place = 0; place < expected.size(); ++place)
            ASSERT_EQ(patched[place], expected[place]) << place;
        // The values no edit reached are the very values of the list patched, but for those the
        // edits' chunks hold: a few chunks' worth at most.
        const std::set<int> edited(c.removed.begin(), c.removed.end());
        std::size_t shared = 0;
        // A value leads back to its old place: 30 must have the address of list[3] to count as
        // shared. Negative values were put in by the edit and are passed over.
        for (std::size_t place = 0; place < patched.size(); ++place)
            if (patched[place] >= 0)
                shared += &patched[place] == &list[std::size_t(patched[place] / 10)] ? 1 : 0;
        const std::size_t kept = start.size() - edited.size();
        // Up to three chunks' worth of kept values may have been copied into new chunks. Without
        // an edit no copy is allowed, and the count must match exactly.
        EXPECT_GE(shared + 3 * chunk, kept);
        if (c.removed.empty() && c.inserted.empty()) {
            EXPECT_EQ(shared, kept);
        }
    }
}

TEST(ChunkedList, manyPatchesInARowStayTheValuesOfAVectorAndReadInOrder)
{
    // The fixed seed gives the same edits in each run, so a failing round can be repeated.
    std::mt19937 random(7);
    std::vector<int> reference;
    Values list;
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::size_t> removed;
        std::vector<Values::Insert> inserted;
        // Mostly a few edits; now and then very many, so that chunks split, shrink and join.
        const int edits = round % 50 == 0 ? 1500 : int(random() % 6);
        // In round 0 the reference is empty, so all 1500 edits are inserts. Later about one edit
        // in three is a removal, and the list grows over the rounds.
        for (int e = 0; e < edits; ++e) {
            if (!reference.empty() && random() % 3 == 0)
                removed.push_back(random() % reference.size());
            else
                inserted.push_back({random() % (reference.size() + 1), next++});
        }
        // The same place can be drawn twice, but a value can be removed only once; the binary
        // search in patchedVector also needs the places sorted.
        std::sort(removed.begin(), removed.end());
        removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
        // The sort must be stable: inserts with the same before keep the order they were drawn in,
        // and both sides are held to that order.
        std::stable_sort(inserted.begin(), inserted.end(),
                         [](const Values::Insert& a, const Values::Insert& b) { return a.before < b.before; });
        reference = patchedVector(reference, removed, inserted);
        list = list.patched(removed, inserted);
        ASSERT_EQ(valuesOf(list), reference) << "round " << round;
    }
    // One cursor serves all the reads, moving forward three places at a time, so it has to step
    // from chunk to chunk correctly.
    Values::Cursor cursor(list);
    for (std::size_t place = 0; place < reference.size(); place += 3)
        ASSERT_EQ(cursor.at(place), reference[place]) << place;
}

TEST(ChunkedList, findsAPlaceByOrderAndJoinsListsSharingTheirChunks)
{
    std::vector<int> even;
    for (int i = 0; i < 3000; i += 2)
        even.push_back(i);
    const Values list(even);
    const auto less = [](int value, int key) { return value < key; };
    // The keys lie below, on, between and above the values. 1023 is absent and gives place 512,
    // the same as 1024, while 2999 and 5000 give 1500, the size of the list.
    for (const int key : {-5, 0, 1, 2, 1023, 1024, 2998, 2999, 5000})
        EXPECT_EQ(list.lowerBound(key, less), std::size_t(std::lower_bound(even.begin(), even.end(), key) - even.begin()))
            << key;

    const Values other{7, 8, 9};
    const Values both = list.joined(other);
    ASSERT_EQ(both.size(), list.size() + 3);
    // Equal addresses show that joined took over the chunks of both lists and did not copy their
    // values.
    EXPECT_EQ(&both[0], &list[0]);
    EXPECT_EQ(&both[list.size()], &other[0]);
    EXPECT_EQ(both.back(), 9);
    EXPECT_TRUE(Values().joined(Values()).empty());
}

} // namespace
