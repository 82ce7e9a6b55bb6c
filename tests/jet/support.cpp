#include "support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "jet/builder.h"
#include "jet/values.h"

namespace jettest {

std::optional<jet::Bytes> fixture(const std::string& relative) {
    std::ifstream in(std::string(JET_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    if (!in) return std::nullopt;
    return jet::Bytes(std::istreambuf_iterator<char>(in), {});
}

jet::Bytes settingsFile(jet::Version version) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.password = "tv5q06";
    return jet::createSettingsDatabase(options);
}

void SparseFile::readAt(std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size_ || n > size_ - offset) throw platform::Error("Cannot read: the file ends early");
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, n);
    if (offset < bytes_.size())
        std::memcpy(out, bytes_.data() + offset, std::min<std::uint64_t>(n, bytes_.size() - offset));
}

std::map<std::string, std::string> firstRowValues(jet::Bytes& bytes, const std::string& table, const std::string& password) {
    fake::MemoryFile file(bytes);
    jet::Database db(file, "test.mdb", password);
    jet::TableDef t = db.table(table);
    auto row = db.firstRow(t);
    std::map<std::string, std::string> out;
    if (!row) return out;
    for (const auto& c : t.columns) out[c.name] = db.value(t, *row, c).value_or("<NULL>");
    return out;
}

std::vector<std::map<std::string, std::string>> rowValues(jet::Bytes& bytes, const std::string& table,
                                                          const std::string& password) {
    fake::MemoryFile file(bytes);
    jet::Database db(file, "test.mdb", password);
    const jet::TableDef t = db.table(table);
    std::vector<std::map<std::string, std::string>> out;
    jet::scanRows(db.pager(), t, [&](const jet::RowLocation& loc, jet::ByteSpan row) {
        const jet::RowImage image = jet::decodeRow(db.layout(), row, t.hasVarColumns(), "row");
        auto& values = out.emplace_back();
        for (const auto& c : t.columns)
            values[c.name] = jet::displayValue(db.pager(), 0, c, image, db.pager().where(loc.dataPage)).value_or("<NULL>");
        return true;
    });
    return out;
}

jet::Bytes edit(const jet::Bytes& bytes, const std::string& table, const std::vector<jet::Change>& changes,
                const std::string& password) {
    fake::MemoryFile file(bytes);
    jet::Database db(file, "test.mdb", password);
    jet::TableDef t = db.table(table);
    auto row = db.firstRow(t);
    if (!row) throw jet::Error("no rows");
    db.update(t, *row, changes);
    return file.bytes();
}

std::vector<std::uint32_t> changedPages(const jet::Bytes& a, const jet::Bytes& b, std::size_t pageSize) {
    std::vector<std::uint32_t> out;
    for (std::size_t p = 0; p * pageSize < std::max(a.size(), b.size()); ++p) {
        auto slice = [&](const jet::Bytes& x) {
            std::size_t from = std::min(x.size(), p * pageSize), to = std::min(x.size(), (p + 1) * pageSize);
            return jet::Bytes(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to));
        };
        if (slice(a) != slice(b)) out.push_back(static_cast<std::uint32_t>(p));
    }
    return out;
}

}  // namespace jettest
