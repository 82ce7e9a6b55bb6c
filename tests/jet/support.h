#pragma once
// Support for the engine tests: the Access-made sample files and reading or editing their first rows in memory.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>
#include <string>

#include "jet/bytes.h"
#include "jet/database.h"
#include "jet/text.h"
#include "platform/fake/memory_file.h"

namespace jettest {

// Bytes of a sample file, or nullopt when the shared folder is absent.
std::optional<jet::Bytes> fixture(const std::string& relative);

#define LOAD_FIXTURE(var, relative)                                                                        \
    auto var##_opt = jettest::fixture(relative);                                                           \
    if (!var##_opt) GTEST_SKIP() << "needs the shared sample files (../shared/fixtures/jet): " << relative; \
    jet::Bytes var = std::move(*var##_opt)

// A new settings database from the builder, with the password "tv5q06".
jet::Bytes settingsFile(jet::Version version);

// A file `size` bytes long that holds `bytes` at its start and zeros after, as a sparse file's holes
// read. Writing is refused.
class SparseFile final : public platform::RandomAccessFile {
public:
    SparseFile(jet::Bytes bytes, std::uint64_t size) : bytes_(std::move(bytes)), size_(size) {}
    std::uint64_t size() override { return size_; }
    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override;
    void writeAt(std::uint64_t, const void*, std::size_t) override { throw platform::Error("read-only"); }
    void flush() override {}

private:
    jet::Bytes bytes_;
    std::uint64_t size_;
};

// First row values by column name ("<NULL>" for NULL).
std::map<std::string, std::string> firstRowValues(jet::Bytes& file, const std::string& table,
                                                  const std::string& password = "");
// Values of every row by column name, in the engine's order ("<NULL>" for NULL).
std::vector<std::map<std::string, std::string>> rowValues(jet::Bytes& file, const std::string& table,
                                                          const std::string& password = "");
// Sets columns of the first row (nullopt = NULL) and returns the updated bytes.
jet::Bytes edit(const jet::Bytes& file, const std::string& table, const std::vector<jet::Change>& changes,
                const std::string& password = "");
// Page numbers whose bytes differ.
std::vector<std::uint32_t> changedPages(const jet::Bytes& a, const jet::Bytes& b, std::size_t pageSize);

}  // namespace jettest
