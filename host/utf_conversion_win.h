#pragma once

#include <string>

namespace host {

// The longest text the host converts, in UTF-16 units; units beyond it are ignored.
inline constexpr std::size_t longestConvertedText = 32767;

// A NUL-terminated UTF-16 text as UTF-8: at most its first 32767 units (a surrogate pair cut in
// two by that limit is left out whole). Empty for no text and on any failure, an unpaired
// surrogate included.
std::string ToUtf8(const wchar_t* text);

// A NUL-terminated UTF-8 text as UTF-16; empty on any failure.
std::wstring ToUtf16(const char* text);

} // namespace host
