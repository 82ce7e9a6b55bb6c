#pragma once
// The journal a commit keeps beside a database file: what undoes the commit, and which file it
// belongs to. It is written in one piece and flushed before the commit's first page write.
//
// Layout, little-endian:
//   "JETJRNL" and a zero byte; u32 format version (1); u32 the journal's length in bytes;
//   u32 page size; u32 number of pages; u64 the database file's size in bytes;
//   u32 CRC-32 of the file's header page (page 0); u32 length of the file's name, then the name
//   (UTF-8, without its folder);
//   for each page: u32 page number, its old image, its new image;
//   u32 CRC-32 of everything before it.
// The new image is kept whole rather than as a fingerprint, so that a page can be compared with it
// sector by sector and byte by byte.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/bytes.h"

namespace jet {

struct JournalPage {
    std::uint32_t number = 0;
    Bytes oldImage;
    Bytes newImage;
};

// What tells a database file from another: a copy of the installation's file put in its place
// differs in size or header page, another file in its name.
struct FileIdentity {
    std::uint64_t size = 0;
    std::uint32_t headerChecksum = 0;  // CRC-32 of page 0
    std::string name;                  // without its folder
};

struct JournalContents {
    std::uint32_t pageSize = 0;
    FileIdentity file;
    std::vector<JournalPage> pages;
};

Bytes encodeJournal(const JournalContents& journal);

// nullopt when the bytes are not a whole journal (cut short, damaged, not a journal at all);
// `why` then says what is wrong.
std::optional<JournalContents> decodeJournal(ByteSpan bytes, std::string& why);

// "Variables.dor" of "C:\...\Variables.dor" (either slash).
std::string fileNameOf(const std::string& path);

// Same size and header page, and the same name in any letter case (as Windows compares names);
// otherwise what differs.
std::optional<std::string> differenceBetween(const FileIdentity& journal, const FileIdentity& file);

}  // namespace jet
