#pragma once
// The Windows quoting slip: as every Windows program reads its command line, \" is a quote character,
// so "HDPath=C:\Program Files\Tavimo06\" CDPath=E:\ is one argument, and its value runs on into what
// was meant as the next one.
#include <optional>
#include <string>
#include <vector>

#include "jet/database.h"

namespace settingsdb {

// What to tell the user when a value holds a double quote followed by spaces and then another of
// set's arguments (COLUMN=... for a column of `columns`, or one of set's options): the slip above.
// nullopt when no value does.
std::optional<std::string> quotingSlip(const std::vector<jet::Change>& changes, const std::vector<std::string>& columns);

// A note for each value stored that ends in an unpaired double quote, as the slip leaves the last
// argument: "HDPath=C:\Program Files\Tavimo06\" stores C:\Program Files\Tavimo06".
std::vector<std::string> trailingQuoteNotes(const std::vector<jet::Change>& changes);

}  // namespace settingsdb
