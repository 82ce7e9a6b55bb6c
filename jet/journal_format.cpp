#include "jet/journal_format.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "jet/crc32.h"
#include "jet/text.h"

namespace jet {

namespace {

constexpr std::uint8_t kMagic[8] = {'J', 'E', 'T', 'J', 'R', 'N', 'L', 0};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kFixedHeader = 40;  // through the name's length
constexpr std::size_t kChecksum = 4;

void append64(Bytes& b, std::uint64_t v) {
    append32(b, static_cast<std::uint32_t>(v));
    append32(b, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

Bytes encodeJournal(const JournalContents& j) {
    Bytes b(std::begin(kMagic), std::end(kMagic));
    append32(b, kVersion);
    append32(b, 0);  // the length, set below
    append32(b, j.pageSize);
    append32(b, static_cast<std::uint32_t>(j.pages.size()));
    append64(b, j.file.size);
    append32(b, j.file.headerChecksum);
    append32(b, static_cast<std::uint32_t>(j.file.name.size()));
    b.insert(b.end(), j.file.name.begin(), j.file.name.end());
    for (const JournalPage& p : j.pages) {
        if (p.oldImage.size() != j.pageSize || p.newImage.size() != j.pageSize)
            fail("Internal error: a journal page image of the wrong size");
        append32(b, p.number);
        b.insert(b.end(), p.oldImage.begin(), p.oldImage.end());
        b.insert(b.end(), p.newImage.begin(), p.newImage.end());
    }
    put32(b, 12, static_cast<std::uint32_t>(b.size() + kChecksum));
    append32(b, crc32(b));
    return b;
}

std::optional<JournalContents> decodeJournal(ByteSpan bytes, std::string& why) {
    if (bytes.size() < kFixedHeader + kChecksum || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        why = bytes.empty() ? "it is empty" : "it does not start as a journal does";
        return std::nullopt;
    }
    View v(bytes, "the journal");
    if (v.u32(8) != kVersion) {
        why = "it is of format " + std::to_string(v.u32(8)) + ", not 1";
        return std::nullopt;
    }
    if (v.u32(12) != bytes.size()) {
        why = "it holds " + std::to_string(bytes.size()) + " of its " + std::to_string(v.u32(12)) + " bytes";
        return std::nullopt;
    }
    if (v.u32(bytes.size() - kChecksum) != crc32(bytes.first(bytes.size() - kChecksum))) {
        why = "its checksum does not match its contents";
        return std::nullopt;
    }
    // From here the bytes are as written; what follows only guards against a writer's fault.
    JournalContents j;
    j.pageSize = v.u32(16);
    const std::uint32_t count = v.u32(20);
    j.file.size = v.u32(24) | (static_cast<std::uint64_t>(v.u32(28)) << 32);
    j.file.headerChecksum = v.u32(32);
    const std::uint32_t nameLength = v.u32(36);
    const std::size_t entry = 4 + 2 * static_cast<std::size_t>(j.pageSize);
    if ((j.pageSize != 2048 && j.pageSize != 4096) || nameLength > bytes.size() ||
        kFixedHeader + nameLength + static_cast<std::uint64_t>(count) * entry + kChecksum != bytes.size()) {
        why = "its parts do not add up to its length";
        return std::nullopt;
    }
    auto name = v.sub(kFixedHeader, nameLength);
    j.file.name.assign(name.begin(), name.end());
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0, at = kFixedHeader + nameLength; i < count; ++i, at += entry) {
        JournalPage p;
        p.number = v.u32(at);
        auto old = v.sub(at + 4, j.pageSize), now = v.sub(at + 4 + j.pageSize, j.pageSize);
        p.oldImage.assign(old.begin(), old.end());
        p.newImage.assign(now.begin(), now.end());
        if (p.number == 0 || (static_cast<std::uint64_t>(p.number) + 1) * j.pageSize > j.file.size || !seen.insert(p.number).second) {
            why = "it names page " + std::to_string(p.number) + ", which no commit writes";
            return std::nullopt;
        }
        j.pages.push_back(std::move(p));
    }
    return j;
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> differenceBetween(const FileIdentity& journal, const FileIdentity& file) {
    if (asciiLower(journal.name) != asciiLower(file.name)) return "it was written for \"" + journal.name + "\"";
    if (journal.size != file.size)
        return "it was written for a file of " + std::to_string(journal.size) + " bytes, this one has " + std::to_string(file.size);
    if (journal.headerChecksum != file.headerChecksum) return "the file's header page is not the one it was written for";
    return std::nullopt;
}

}  // namespace jet
