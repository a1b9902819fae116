#include "app/ui/screens/item_list/search_texts.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUELBROOK_SEARCH_SSE2 1
#endif

namespace ui {

bool containsBytes(std::string_view text, std::string_view word)
{
#if defined(QUELBROOK_SEARCH_SSE2)
    // Sixteen places at a time, the places where the word's first byte and its last byte both
    // stand are found in one step; only those are compared whole. A word's first letter alone is
    // common in text, both ends together rarely are. A single byte is memchr's work.
    constexpr std::size_t block = 16;
    const std::size_t length = word.size();
    if (length < 2 || text.size() < length + block - 1)
        return text.find(word) != std::string_view::npos;
    const __m128i first = _mm_set1_epi8(word.front());
    const __m128i last = _mm_set1_epi8(word.back());
    const char* bytes = text.data();
    const std::size_t places = text.size() - length + 1;
    std::size_t at = 0;
    for (; at + block <= places; at += block) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + length - 1));
        auto candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t place = at + std::size_t(std::countr_zero(candidates));
            if (std::memcmp(bytes + place + 1, word.data() + 1, length - 2) == 0)
                return true;
        }
    }
    return text.substr(at).find(word) != std::string_view::npos;
#else
    return text.find(word) != std::string_view::npos;
#endif
}

namespace {

// Calls write with each stretch of the text between blanks, in order.
template <class Write>
void forEachStretch(QByteArrayView text, Write write)
{
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const qsizetype blank = text.indexOf(' ', at);
        const qsizetype end = blank < 0 ? text.size() : blank;
        write(text.sliced(at, end - at));
        at = end;
    }
}

} // namespace

SearchTexts::SearchTexts(const std::vector<QByteArrayView>& texts)
{
    Builder builder;
    std::string text;
    for (const QByteArrayView given : texts) {
        compactInto(text, given);
        builder.add(std::string_view(text));
    }
    *this = builder.take();
}

std::string SearchTexts::compacted(QByteArrayView text)
{
    std::string made;
    compactInto(made, text);
    return made;
}

void SearchTexts::compactInto(std::string& out, QByteArrayView text)
{
    out.clear();
    forEachStretch(text, [&out](QByteArrayView stretch) {
        if (!out.empty())
            out += ' ';
        out.append(stretch.data(), std::size_t(stretch.size()));
    });
}

} // namespace ui
