#include "app/ui/screens/item_list/search_texts.h"

#include <QByteArrayMatcher>

#include <gtest/gtest.h>

namespace {

// Text of the word's own bytes and blanks in a fixed jumble: the word's first and last bytes
// stand in many places, so that most places are near misses.
std::string jumbleOf(const std::string& word, std::size_t length, unsigned seed)
{
    const std::string alphabet = word + ' ';
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += alphabet[(seed >> 16) % alphabet.size()];
    }
    return text;
}

// The word search finds a word exactly where the byte matcher the list used before finds it:
// for words of one byte to longer than a block, in and across UTF-8 characters, at every place
// of texts of every length up to four blocks, whole, cut short by the text's end, and with one
// byte changed inside.
TEST(SearchTexts, aWordIsFoundExactlyWhereTheByteMatcherFindsIt)
{
    const std::string words[] = {"a", "tt", "tst", "trust", "outing", "abcdefghijklmnop", "abcdefghijklmnopq",
                                 "0123456789 123456789 1234567890", "ølstrøm", "日本", "🔫", "\xF0\x9F", "\xAB\xF0"};
    for (const std::string& word : words) {
        const QByteArrayMatcher matcher(QByteArray::fromStdString(word));
        std::string nearMiss = word;
        nearMiss[nearMiss.size() / 2] = char(nearMiss[nearMiss.size() / 2] ^ 0x20);
        for (std::size_t length = 0; length <= 64; ++length) {
            const std::string jumble = jumbleOf(word, length, unsigned(length));
            for (std::size_t at = 0; at <= length; ++at) {
                for (const std::string& put : {word, nearMiss}) {
                    std::string text = jumble;
                    text.replace(at, std::min(put.size(), length - at), put.substr(0, length - at));
                    const bool expected = matcher.indexIn(QByteArray::fromStdString(text)) >= 0;
                    ASSERT_EQ(ui::containsBytes(text, word), expected)
                        << "word \"" << word << "\" in \"" << text << "\" (" << at << ")";
                }
            }
        }
    }
    EXPECT_TRUE(ui::containsBytes("", ""));
    EXPECT_TRUE(ui::containsBytes("anything", ""));
    EXPECT_FALSE(ui::containsBytes("short", "longer than the text"));
}

// The rows' texts lie side by side in one block, with nothing between them: a word is found in a
// row exactly where the byte matcher finds it in that row's text alone, never across the row's end
// into the next. The rows cut the word at each of its bytes, its head ending one row and its tail
// starting the next, over rows of every length up to four blocks.
TEST(SearchTexts, aWordIsFoundInARowExactlyWhereItIsFoundInThatRowAlone)
{
    const std::string words[] = {"tt", "tst", "trust", "outing", "abcdefghijklmnop", "abcdefghijklmnopq", "ølstrøm",
                                 "日本"};
    for (const std::string& word : words) {
        const QByteArrayMatcher matcher(QByteArray::fromStdString(word));
        std::vector<std::string> rows;
        for (std::size_t cut = 1; cut < word.size(); ++cut) {
            for (std::size_t length = 0; length <= 64; ++length) {
                rows.push_back(jumbleOf(word, length, unsigned(length + cut)) + word.substr(0, cut));
                rows.push_back(word.substr(cut) + jumbleOf(word, length, unsigned(length * cut)));
            }
        }
        const std::vector<QByteArrayView> texts(rows.begin(), rows.end());
        const ui::SearchTexts kept(texts);
        for (std::size_t place = 0; place < rows.size(); ++place) {
            const bool expected = matcher.indexIn(QByteArray::fromStdString(rows[place])) >= 0;
            ASSERT_EQ(ui::containsBytes(kept.at(place), word), expected)
                << "word \"" << word << "\" in row " << place << " \"" << rows[place] << "\"";
        }
    }
}

// Each row's text is found by its place, with its runs of blanks made one and none at the ends;
// other white space stays, since words are never split at it in the texts.
TEST(SearchTexts, eachTextKeepsItsWordsApartByOneBlank)
{
    const std::vector<QByteArrayView> texts{"  colt   python 357  ", "", "   ", "x", "tab\tafter  ", "a b"};
    const ui::SearchTexts kept(texts);
    const char* expected[] = {"colt python 357", "", "", "x", "tab\tafter", "a b"};
    for (std::size_t place = 0; place < texts.size(); ++place)
        EXPECT_EQ(kept.at(place), expected[place]) << place;
}

} // namespace
