#pragma once
// Text values into typed columns, converted the way the data access layer the subject programs
// were written for converts a string it is given for a column: numbers, Yes/No and dates from
// their text, with the same rounding and the same two faults, type mismatch and overflow.
#include <cstdint>
#include <string>
#include <string_view>

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/tdef.h"

namespace jet {

// The column's type as messages and `settingsdb create` name it: "Text(50)", "Integer", "Yes/No", ...
std::string typeName(const Layout& layout, const Column& column);

enum class ConversionFault { TypeMismatch, Overflow };

// A value that the column's type cannot take. The message names the value, the column with its
// type, the table and the file.
class ConversionError : public Error {
public:
    ConversionError(const std::string& message, ConversionFault fault) : Error(message), fault_(fault) {}
    ConversionFault fault() const { return fault_; }

private:
    ConversionFault fault_;
};

// What a value becomes in a row.
struct StoredValue {
    bool present = false;  // the null-mask bit; for Yes/No it is the value itself
    Bytes bytes;           // fixed columns: exactly the column's length; variable ones: the slot's bytes
};

// Whether the engine stores text into columns of this type (Text, Memo, Yes/No, the numbers, Date/Time).
// Decimal only in Jet 4: a Jet 3 column descriptor has no precision and scale for it.
bool convertible(const Layout& layout, const Column& column);

// Converts `text` for `column`. `where` reads "column X (Type) of table T in "file"". Throws
// ConversionError, or Error for text that does not fit a text column or its code page.
StoredValue convertText(const Layout& layout, std::uint16_t codePage, const Column& column, std::string_view text,
                        const std::string& where);

// The OLE automation date (days since 1899-12-30, the time of day as a fraction) of an ISO date
// `YYYY-MM-DD` or `YYYY-MM-DD HH:MM:SS`; false when the text is neither or names no real moment.
bool parseIsoDate(std::string_view text, double& oleDate);

}  // namespace jet
