#include "fixture_edits.h"

#include "jet/database.h"
#include "platform/fake/memory_file.h"

namespace jettest {

std::size_t columnFlagsAt(const jet::Bytes& file, const std::string& tableName, const std::string& columnName,
                          const std::string& password) {
    fake::MemoryFile copy(file);
    jet::Database db(copy, "copy", password);
    const jet::Layout& L = db.layout();
    const jet::TableDef t = db.table(tableName);
    const jet::Column* column = t.find(columnName);
    if (!column) throw jet::Error("no column " + columnName + " in table " + tableName);
    const std::size_t index = static_cast<std::size_t>(column - t.columns.data());  // descriptors are read in order

    const std::size_t pageSize = L.pageSize;
    const std::size_t first = t.page * pageSize;
    const std::size_t numRealIdx = jet::View(file, "definition").u32(first + L.tdef.numRealIdx);
    std::size_t logical = L.tdef.firstBlock + numRealIdx * L.tdef.realIdxEntry + index * L.column.size + L.column.flags;
    // The definition is the first page whole, then each continuation page past its header.
    std::size_t page = t.page;
    std::size_t span = pageSize;
    std::size_t skip = 0;
    while (logical >= span) {
        logical -= span;
        page = jet::View(file, "definition").u32(page * pageSize + jet::kTdefNextPage);
        if (page == 0) throw jet::Error("the definition of " + tableName + " ends before column " + columnName);
        span = pageSize - jet::kTdefContinuationHeader;
        skip = jet::kTdefContinuationHeader;
    }
    return page * pageSize + skip + logical;
}

}  // namespace jettest
