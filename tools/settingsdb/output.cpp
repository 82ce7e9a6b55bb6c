#include "output.h"

#include <cstdio>

namespace settingsdb {

namespace {

// The code point of the control character at `text[i]`, with its length in bytes; nullopt when
// none starts there. C1 controls are U+0080..U+009F, C2 80..C2 9F in UTF-8.
std::optional<std::pair<unsigned, std::size_t>> controlAt(const std::string& text, std::size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return std::pair{unsigned{b}, std::size_t{1}};
    if (b == 0xC2 && i + 1 < text.size()) {
        auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return std::pair{unsigned{next}, std::size_t{2}};
    }
    return std::nullopt;
}

}  // namespace

std::string escaped(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        if (auto control = controlAt(text, i)) {
            switch (control->first) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", control->first);
                    out += buf;
                }
            }
            i += control->second;
            continue;
        }
        if (text[i] == '"' || text[i] == '\\') out += '\\';
        out += text[i++];
    }
    return out + "\"";
}

std::string shown(const std::string& text, bool isName) {
    bool plain = text.empty() || text[0] != '"';
    for (std::size_t i = 0; plain && i < text.size(); ++i)
        if (controlAt(text, i) || (isName && text[i] == '=')) plain = false;
    return plain ? text : escaped(text);
}

std::string asLines(const std::vector<std::pair<std::string, std::optional<std::string>>>& row) {
    std::string out;
    for (const auto& [name, value] : row) {
        out += shown(name, true);
        if (value) out += "=" + shown(*value, false);
        out += "\n";
    }
    return out;
}

std::string asJson(const std::vector<std::pair<std::string, std::optional<std::string>>>& row) {
    std::string out = "{";
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) out += ",";
        out += escaped(row[i].first) + ":" + (row[i].second ? escaped(*row[i].second) : "null");
    }
    return out + "}\n";
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace settingsdb
