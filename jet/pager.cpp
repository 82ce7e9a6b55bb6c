#include "jet/pager.h"

#include <algorithm>
#include <cstdio>

#include "jet/page.h"

namespace jet {

Pager::Pager(platform::RandomAccessFile& file, std::string name, const Layout& layout, std::uint64_t fileSize,
             Journal* journal)
    : file_(file), name_(std::move(name)), layout_(layout), journal_(journal) {
    std::uint64_t count = fileSize / layout.pageSize;
    pageCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kPageNumberMask));
    cache_.reserve(kCachedPages);
}

std::string Pager::where(std::uint32_t number) const {
    return "page " + std::to_string(number) + " of " + platform::quoted(name_);
}

void Pager::truncated(const std::string& detail) const {
    corrupt(platform::quoted(name_) + " is truncated or damaged: " + detail);
}

std::string Pager::beyondTheEnd() const {
    return "beyond the end of the file (" + std::to_string(pageCount_) + " pages)";
}

PageRef Pager::page(std::uint32_t number) {
    ++clock_;
    for (Cached& c : cache_)
        if (c.number == number) {
            c.lastUse = clock_;
            return c.bytes;
        }
    if (number >= pageCount_) truncated("page " + std::to_string(number) + " lies " + beyondTheEnd());
    auto bytes = std::make_shared<const Bytes>(readFresh(number));
    if (cache_.size() < kCachedPages) {
        cache_.push_back({number, bytes, clock_});
    } else {
        auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                       [](const Cached& a, const Cached& b) { return a.lastUse < b.lastUse; });
        *oldest = {number, bytes, clock_};
    }
    return bytes;
}

Bytes Pager::readFresh(std::uint32_t number) {
    if (number >= pageCount_) truncated("page " + std::to_string(number) + " lies " + beyondTheEnd());
    Bytes b(layout_.pageSize);
    file_.readAt(static_cast<std::uint64_t>(number) * layout_.pageSize, b.data(), b.size());
    return b;
}

PageRef Pager::pageOfType(std::uint32_t number, std::uint8_t type, const std::string& role) {
    if (number >= pageCount_) truncated("page " + std::to_string(number) + ", " + role + ", lies " + beyondTheEnd());
    PageRef p = page(number);
    if (!isPageOfType(*p, type)) {
        char type[8];
        std::snprintf(type, sizeof type, "0x%02x", static_cast<unsigned>((*p)[kPageType]));
        corrupt(platform::quoted(name_) + ": page " + std::to_string(number) + " should be " + role +
                " but has page type " + type);
    }
    return p;
}

void Pager::write(std::uint32_t number, const Bytes& image) {
    if (number >= pageCount_ || image.size() != layout_.pageSize)
        fail("Refusing to write " + where(number) + ": not a whole page inside the file");
    std::erase_if(cache_, [&](const Cached& c) { return c.number == number; });
    file_.writeAt(static_cast<std::uint64_t>(number) * layout_.pageSize, image.data(), image.size());
}

void Pager::flush() { file_.flush(); }

}  // namespace jet
