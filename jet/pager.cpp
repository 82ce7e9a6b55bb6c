#include "jet/pager.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "jet/page.h"

namespace jet {

Pager::Pager(platform::RandomAccessFile& file, std::string name, const Layout& layout, std::uint64_t fileSize)
    : file_(file), name_(std::move(name)), layout_(layout) {
    std::uint64_t count = fileSize / layout.pageSize;
    pageCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kPageNumberMask));
}

std::string Pager::where(std::uint32_t number) const {
    return "page " + std::to_string(number) + " of " + platform::quoted(name_);
}

const Bytes& Pager::page(std::uint32_t number) {
    if (auto it = cache_.find(number); it != cache_.end()) return it->second;
    if (number >= pageCount_)
        corrupt("Cannot read " + where(number) + ": the file has only " + std::to_string(pageCount_) + " pages");
    return cache_.emplace(number, readFresh(number)).first->second;
}

Bytes Pager::readFresh(std::uint32_t number) {
    if (number >= pageCount_) corrupt("Cannot read " + where(number) + ": beyond the end of the file");
    Bytes b(layout_.pageSize);
    file_.readAt(static_cast<std::uint64_t>(number) * layout_.pageSize, b.data(), b.size());
    return b;
}

const Bytes& Pager::pageOfType(std::uint32_t number, std::uint8_t type, const std::string& role) {
    const Bytes& p = page(number);
    if (!isPageOfType(p, type)) {
        std::ostringstream s;
        s << std::hex << std::setfill('0') << "0x" << std::setw(2) << int(p[kPageType]);
        corrupt(platform::quoted(name_) + ": page " + std::to_string(number) + " should be " + role +
                " but has page type " + s.str());
    }
    return p;
}

void Pager::write(std::uint32_t number, const Bytes& image) {
    if (number >= pageCount_ || image.size() != layout_.pageSize)
        fail("Refusing to write " + where(number) + ": not a whole page inside the file");
    cache_.erase(number);
    file_.writeAt(static_cast<std::uint64_t>(number) * layout_.pageSize, image.data(), image.size());
}

void Pager::flush() { file_.flush(); }

}  // namespace jet
