#include "quoting.h"

#include <algorithm>

#include "jet/text.h"

namespace settingsdb {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The argument the value would have held had its quote closed it.
std::string meant(const jet::Change& c, std::size_t quote) { return c.column + "=" + c.value->substr(0, quote); }

}  // namespace

std::optional<std::string> quotingSlip(const std::vector<jet::Change>& changes, const std::vector<std::string>& columns) {
    for (const jet::Change& c : changes) {
        if (!c.value) continue;
        const std::string& v = *c.value;
        for (std::size_t quote = v.find('"'); quote != std::string::npos; quote = v.find('"', quote + 1)) {
            std::size_t next = quote + 1;
            if (next >= v.size() || !blank(v[next])) continue;
            while (next < v.size() && blank(v[next])) ++next;
            const std::string rest = v.substr(next);
            const std::string word = rest.substr(0, std::min(rest.find_first_of(" \t"), rest.size()));
            const std::size_t eq = word.find('=');
            const bool option = word == "--null" || word == "--table" || word == "--password" || word == "--system" || word == "--";
            const bool column = eq != std::string::npos && eq > 0 && std::any_of(columns.begin(), columns.end(), [&](auto& name) {
                                    return jet::namesEqual(name, word.substr(0, eq));
                                });
            if (!option && !column) continue;
            const std::string arg = meant(c, quote);
            return "the value given for " + c.column + " runs on into " + word +
                   ": a backslash just before a closing quote makes the quote part of the value, as every Windows "
                   "program reads its command line, and the arguments after it with it. Write that backslash twice (\"" +
                   arg + "\\\\\"), or close the quotes before it (\"" + arg + "\"\\). Nothing was written";
        }
    }
    return std::nullopt;
}

std::vector<std::string> trailingQuoteNotes(const std::vector<jet::Change>& changes) {
    std::vector<std::string> notes;
    for (const jet::Change& c : changes) {
        if (!c.value || c.value->empty() || c.value->back() != '"') continue;
        if (std::count(c.value->begin(), c.value->end(), '"') % 2 == 0) continue;  // a quoted word, closed
        const std::string arg = meant(c, c.value->size() - 1);
        notes.push_back("the value stored in " + c.column + " ends in a double quote (" + *c.value +
                        "). If that quote was to close a value ending in a backslash, set it again with the backslash "
                        "written twice (\"" + arg + "\\\\\")");
    }
    return notes;
}

}  // namespace settingsdb
