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

// First row values by column name ("<NULL>" for NULL).
std::map<std::string, std::string> firstRowValues(jet::Bytes& file, const std::string& table,
                                                  const std::string& password = "");
// Sets columns of the first row (nullopt = NULL) and returns the updated bytes.
jet::Bytes edit(const jet::Bytes& file, const std::string& table, const std::vector<jet::Change>& changes,
                const std::string& password = "");
// Page numbers whose bytes differ.
std::vector<std::uint32_t> changedPages(const jet::Bytes& a, const jet::Bytes& b, std::size_t pageSize);

}  // namespace jettest
