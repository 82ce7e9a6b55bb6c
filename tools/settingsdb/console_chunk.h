#pragma once
// Long output goes to a Windows console in pieces (WriteConsoleW takes a bounded count). A piece
// that ended between the two halves of a surrogate pair would show two replacement characters for
// one character beyond the first plane: pieces end at character boundaries.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace settingsdb {

// How many UTF-16 units of `text` from `at` go into one piece of at most `most` (at least 2) units.
template <class Char>
std::size_t consoleChunk(std::basic_string_view<Char> text, std::size_t at, std::size_t most) {
    std::size_t n = std::min(text.size() - at, most);
    const auto last = static_cast<char32_t>(text[at + n - 1]);
    if (at + n < text.size() && n > 1 && last >= 0xD800 && last <= 0xDBFF) --n;  // a high surrogate: its pair goes next
    return n;
}

}  // namespace settingsdb
