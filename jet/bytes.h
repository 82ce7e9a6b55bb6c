#pragma once
// Bounds-checked little-endian access to byte buffers. Every read of file data goes through
// these, so a damaged file ends in a FormatError instead of a read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/error.h"

namespace jet {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// A read-only view that names what it is (for messages) and checks every access.
class View {
public:
    View(ByteSpan data, std::string what) : data_(data), what_(std::move(what)) {}

    std::size_t size() const { return data_.size(); }
    ByteSpan data() const { return data_; }
    const std::string& what() const { return what_; }

    void need(std::size_t offset, std::size_t n) const {
        if (offset > data_.size() || n > data_.size() - offset)
            corrupt(what_ + ": " + std::to_string(n) + " bytes at offset " + std::to_string(offset) +
                    " lie beyond its end (" + std::to_string(data_.size()) + " bytes)");
    }
    std::uint8_t u8(std::size_t offset) const {
        need(offset, 1);
        return data_[offset];
    }
    std::uint16_t u16(std::size_t offset) const {
        need(offset, 2);
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        need(offset, 4);
        return static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
    }
    ByteSpan sub(std::size_t offset, std::size_t n) const {
        need(offset, n);
        return data_.subspan(offset, n);
    }

private:
    ByteSpan data_;
    std::string what_;
};

inline void put8(Bytes& b, std::size_t offset, std::uint8_t v) { b.at(offset) = v; }
inline void put16(Bytes& b, std::size_t offset, std::uint16_t v) {
    b.at(offset + 1);
    b[offset] = static_cast<std::uint8_t>(v);
    b[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t offset, std::uint32_t v) {
    b.at(offset + 3);
    for (int i = 0; i < 4; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putBytes(Bytes& b, std::size_t offset, ByteSpan src) {
    if (src.empty()) return;
    b.at(offset + src.size() - 1);
    std::copy(src.begin(), src.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
}

inline void append16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace jet
