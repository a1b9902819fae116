/*
 * Converts text between UTF-16 and UTF-8 with strict system calls that reject malformed input.
 * Both ways measure first, then fill a string of that size.
 */
#include "host/utf_conversion_win.h"

#include <windows.h>

#include <cwchar>

namespace host {

std::string ToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    std::size_t units = wcsnlen(text, longestConvertedText);
    // The limit may fall between the two halves of a pair, which alone would fail to convert.
    if (units == longestConvertedText && IS_HIGH_SURROGATE(text[units - 1]) && IS_LOW_SURROGATE(text[units]))
        --units;
    // The count is explicit, so the length leaves out the NUL. Zero units make the call fail,
    // which gives the empty result.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(units), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string converted(std::size_t(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(units), converted.data(), length,
                            nullptr, nullptr) == 0)
        return {};
    return converted;
}

std::wstring ToUtf16(const char* text)
{
    if (!text || !*text)
        return {};
    // With -1 the NUL is counted too: "ab" gives 3, and the resize below cuts it to 2.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring converted(std::size_t(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, converted.data(), length) == 0)
        return {};
    converted.resize(std::size_t(length - 1));
    return converted;
}

} // namespace host
