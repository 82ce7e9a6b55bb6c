#pragma once
// Column values: reading them out of a row as text, and encoding new text for a column.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/pager.h"
#include "jet/row.h"
#include "jet/tdef.h"

namespace jet {

// Rows a chain of long values may run over before it counts as looping.
inline constexpr std::size_t kMaxLongValueRows = 10000;

// Raw bytes of a column in a row; nullopt when the value is NULL. Booleans give an empty span.
std::optional<ByteSpan> columnBytes(const RowImage& row, const Column& column);

// The value as text (UTF-8): numbers in decimal, dates ISO-like, binary as hex; nullopt for NULL.
// `codePage` is the file's (Jet 3 text). Long values stored outside the row are read through `pager`.
std::optional<std::string> displayValue(Pager& pager, std::uint16_t codePage, const Column& column,
                                        const RowImage& row, const std::string& where);

// Whether the column holds whole numbers (Byte, Integer, Long), which integerValue reads.
bool holdsIntegers(const Column& column);
// The value of a Byte, Integer or Long column as the number it is, without its text; nullopt for
// NULL. Fails as displayValue fails.
std::optional<std::int64_t> integerValue(const Layout& layout, const Column& column, const RowImage& row,
                                         const std::string& where);

// Reads the value as displayValue does, failing as it fails, without the text of what reading
// alone can fail on (binary as hex): for a check of every value of a file.
void checkValue(Pager& pager, std::uint16_t codePage, const Column& column, const RowImage& row, const std::string& where);

// Bytes that store `utf8` in a TEXT column (or inline in a MEMO column). Throws Error naming
// `where` when the text does not fit the column or the code page.
Bytes encodeText(const Layout& layout, std::uint16_t codePage, const Column& column, std::string_view utf8,
                 const std::string& where);

// MEMO bytes in a row: is the value held inside the row?
bool memoIsInline(ByteSpan memoBytes);

// The long-value rows that hold a MEMO/OLE value stored outside the row, in chain order; empty for
// a value held inside the row. Throws FormatError ("<file> is damaged: the long value of <where>:
// ...") unless they are exactly the value's: live rows of long-value pages, one row holding the
// whole length or a chain holding it to the byte, ending in a null pointer, with no page met twice.
// `where` names the column and table.
std::vector<RowPointer> longValueRows(Pager& pager, ByteSpan memoBytes, const std::string& where);

}  // namespace jet
