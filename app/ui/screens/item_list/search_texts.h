#pragma once

#include <QByteArrayView>

#include <string>
#include <string_view>
#include <vector>

// The item list's search reads the rows' search texts (lower-cased UTF-8) byte by byte: kept
// side by side in one block, they are read in order, and a word is looked for many bytes at a
// time.
namespace ui {

// Whether word occurs in text, byte for byte; an empty word occurs everywhere.
bool containsBytes(std::string_view text, std::string_view word);

// The search texts of a list's rows, one after another in one block in the rows' order, each
// found by its row's place. A word holds no blank, so each text is kept with its runs of blanks
// made one and none at either end: the word is found in it exactly where it is found in the text
// as given, and the many empty fields of a row take no room.
class SearchTexts {
public:
    SearchTexts() = default;
    explicit SearchTexts(const std::vector<QByteArrayView>& texts);

    // Room for that many texts of that many bytes in all.
    void reserve(std::size_t count, std::size_t bytes);
    // Adds the text of the next place, its runs of blanks made one.
    void append(QByteArrayView text);
    // Adds a text taken from another SearchTexts (at()), as it stands.
    void appendKept(std::string_view kept);
    std::size_t size() const { return starts_.size() - 1; }
    std::size_t bytes() const { return bytes_.size(); }

    std::string_view at(std::size_t place) const
    {
        return std::string_view(bytes_).substr(starts_[place], starts_[place + 1] - starts_[place]);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> starts_{0}; // where each text starts, then the end of the last
};

} // namespace ui
