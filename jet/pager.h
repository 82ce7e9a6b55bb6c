#pragma once
// Pages of one open database file: page size, page count, reading and writing whole pages.
#include <cstdint>
#include <map>
#include <string>

#include "jet/bytes.h"
#include "jet/format.h"
#include "platform/file.h"

namespace jet {

class Pager {
public:
    // `name` is the file as messages show it.
    Pager(platform::RandomAccessFile& file, std::string name, const Layout& layout, std::uint64_t fileSize);

    const Layout& layout() const { return layout_; }
    const std::string& name() const { return name_; }
    std::uint32_t pageCount() const { return pageCount_; }
    std::uint32_t pageSize() const { return layout_.pageSize; }

    // Cached read; throws FormatError for a page beyond the end of the file.
    const Bytes& page(std::uint32_t number);
    // The page with its expected type checked; `role` says what it should have been.
    const Bytes& pageOfType(std::uint32_t number, std::uint8_t type, const std::string& role);
    // Reads past the cache (to confirm what is on disk now).
    Bytes readFresh(std::uint32_t number);
    // One write of one page at its place, then the cache forgets the page.
    void write(std::uint32_t number, const Bytes& image);
    void flush();

    std::string where(std::uint32_t number) const;  // "page N of "file""

private:
    platform::RandomAccessFile& file_;
    std::string name_;
    const Layout& layout_;
    std::uint32_t pageCount_;
    std::map<std::uint32_t, Bytes> cache_;
};

}  // namespace jet
