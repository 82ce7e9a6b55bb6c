#pragma once
// Pages of one open database file: page size, page count, reading and writing whole pages, and a
// small cache of recently read pages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"
#include "platform/file.h"

namespace jet {

// A page as read. The cache may drop it at any later read; the holder keeps it alive.
using PageRef = std::shared_ptr<const Bytes>;

class Journal;

class Pager {
public:
    // Pages the cache keeps. A scan walks many more; they are read again when needed.
    static constexpr std::size_t kCachedPages = 64;

    // `name` is the file as messages show it. Commits record themselves in `journal` when given.
    Pager(platform::RandomAccessFile& file, std::string name, const Layout& layout, std::uint64_t fileSize,
          Journal* journal = nullptr);

    const Layout& layout() const { return layout_; }
    const std::string& name() const { return name_; }
    std::uint32_t pageCount() const { return pageCount_; }
    std::uint32_t pageSize() const { return layout_.pageSize; }
    std::size_t cachedPages() const { return cache_.size(); }
    platform::RandomAccessFile& file() { return file_; }
    Journal* journal() { return journal_; }

    // Cached read; throws FormatError (truncated or damaged) for a page beyond the end of the file.
    PageRef page(std::uint32_t number);
    // The page with its expected type checked; `role` says what it should have been.
    PageRef pageOfType(std::uint32_t number, std::uint8_t type, const std::string& role);
    // Reads past the cache (to confirm what is in the file now).
    Bytes readFresh(std::uint32_t number);
    // One write of one page at its place; the cache forgets the page. Only commitPage should call it.
    void write(std::uint32_t number, const Bytes& image);
    void flush();

    std::string where(std::uint32_t number) const;  // "page N of "file""
    // Throws FormatError "<file> is truncated or damaged: <detail>".
    [[noreturn]] void truncated(const std::string& detail) const;
    // "beyond the end of the file (N pages)"
    std::string beyondTheEnd() const;

private:
    struct Cached {
        std::uint32_t number;
        PageRef bytes;
        std::uint64_t lastUse;
    };

    platform::RandomAccessFile& file_;
    std::string name_;
    const Layout& layout_;
    std::uint32_t pageCount_;
    Journal* journal_;
    std::vector<Cached> cache_;
    std::uint64_t clock_ = 0;
};

}  // namespace jet
