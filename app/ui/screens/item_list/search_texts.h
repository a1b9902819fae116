#pragma once

#include "app/util/chunked_list.h"

#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The item list's search reads the rows' search texts (lower-cased UTF-8) byte by byte: kept
// side by side in one block, they are read in order, and a word is looked for many bytes at a
// time.
namespace ui {

// Whether word occurs in text, byte for byte; an empty word occurs everywhere.
bool containsBytes(std::string_view text, std::string_view word);

// Search texts side by side in one block, each found by its place: a chunk of SearchTexts.
class SearchTextBlock {
public:
    std::size_t size() const { return starts_.size() - 1; }
    bool empty() const { return starts_.size() == 1; }
    void reserve(std::size_t count) { starts_.reserve(count + 1); }
    // Adds the next text as it stands.
    void push_back(std::string_view text)
    {
        bytes_.append(text);
        starts_.push_back(std::uint32_t(bytes_.size()));
    }
    std::string_view operator[](std::size_t place) const
    {
        return std::string_view(bytes_).substr(starts_[place], starts_[place + 1] - starts_[place]);
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_{0}; // where each text starts, then the end of the last
};

// The search texts of a list's rows in the rows' order, each found by its row's place, side by
// side in blocks that lists patched from one another share. A word holds no blank, so each text is
// kept with its runs of blanks made one and none at either end (compacted): the word is found in
// it exactly where it is found in the text as given, and the many empty fields of a row take no
// room.
class SearchTexts : public ChunkedList<std::string, SearchTextBlock> {
public:
    SearchTexts() = default;
    SearchTexts(ChunkedList list) : ChunkedList(std::move(list)) {}
    explicit SearchTexts(const std::vector<QByteArrayView>& texts);

    std::string_view at(std::size_t place) const { return (*this)[place]; }

    // The text as kept.
    static std::string compacted(QByteArrayView text);
    // The same, into out, which is emptied first.
    static void compactInto(std::string& out, QByteArrayView text);
};

} // namespace ui
