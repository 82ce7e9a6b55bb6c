#pragma once
// Every offset and size that differs between Jet 3 and Jet 4, named once.
#include <cstddef>
#include <cstdint>

namespace jet {

enum class Version { Jet3, Jet4 };

struct Layout {
    Version version;
    std::uint32_t pageSize;

    // header page (offsets in the decoded page)
    std::size_t maskedRegionLength;  // bytes from kHeaderMaskStart that are RC4-obscured
    std::size_t passwordLength;      // bytes of the password field

    // data pages
    std::size_t dataRowCount;  // u16
    std::size_t dataRowTable;  // first u16 row offset entry

    // table definition
    std::size_t tdefNumRows;
    std::size_t tdefTableType;
    std::size_t tdefMaxCols;
    std::size_t tdefNumVarCols;
    std::size_t tdefNumCols;
    std::size_t tdefNumIdx;
    std::size_t tdefNumRealIdx;
    std::size_t tdefOwnedMap;
    std::size_t tdefFreeMap;
    std::size_t tdefFirstBlock;
    std::size_t realIdxEntry;      // per-index row-count entry
    std::size_t physIdxEntry;      // physical index definition
    std::size_t physIdxColumns;    // first (column, order) pair inside it
    std::size_t logIdxEntry;       // logical index definition
    std::size_t nameLengthSize;    // 1 (bytes) or 2 (UCS-2 byte count)

    // column descriptor
    std::size_t colDesc;
    std::size_t colType;
    std::size_t colNumber;
    std::size_t colVarIndex;
    std::size_t colNumberAgain;
    std::size_t colSortOrder;
    std::size_t colCodePage;  // Jet 3 only (0 = none)
    std::size_t colFlags;
    std::size_t colExtFlags;  // Jet 4 only (0 = none)
    std::size_t colFixedOffset;
    std::size_t colLength;

    // rows
    std::size_t rowCountSize;  // size of ncols, nvar, var offsets and eod: 1 or 2
    std::size_t maxRowSize;

    bool jet4() const { return version == Version::Jet4; }
    // Text(n) is n bytes in Jet 3 and n UCS-2 units in Jet 4.
    std::size_t textBytesPerChar() const { return jet4() ? 2 : 1; }
};

const Layout& layoutFor(Version version);

// Version-independent constants.
inline constexpr std::size_t kHeaderMaskStart = 0x18;
inline constexpr std::size_t kHeaderVersion = 0x14;
inline constexpr std::size_t kHeaderEngineName = 0x04;
inline constexpr std::size_t kHeaderJet3SortOrder = 0x3A;
inline constexpr std::size_t kHeaderCodePage = 0x3C;
inline constexpr std::size_t kHeaderDbKey = 0x3E;
inline constexpr std::size_t kHeaderPassword = 0x42;
inline constexpr std::size_t kHeaderJet4SortOrder = 0x6E;
inline constexpr std::size_t kHeaderJet4CreationDate = 0x72;
inline constexpr std::size_t kHeaderJet4Trailer = 0x98;  // plain bytes after the obscured region

inline constexpr std::size_t kPageType = 0;
inline constexpr std::size_t kPageFreeSpace = 2;
inline constexpr std::size_t kDataPageTdef = 4;
inline constexpr std::size_t kJet4DataPageUnknown = 8;
inline constexpr std::size_t kTdefNextPage = 4;
inline constexpr std::size_t kTdefLength = 8;
inline constexpr std::size_t kJet4TdefUnknown = 12;
inline constexpr std::size_t kJet4TdefAutonumber = 20;
inline constexpr std::size_t kJet4TdefAutonumberFlag = 24;
inline constexpr std::size_t kTdefContinuationHeader = 8;
inline constexpr std::size_t kJet4ColUnknown = 1;

inline constexpr std::uint8_t kPageHeader = 0x00;
inline constexpr std::uint8_t kPageData = 0x01;
inline constexpr std::uint8_t kPageTdef = 0x02;
inline constexpr std::uint8_t kPageUsageBitmap = 0x05;

inline constexpr std::uint32_t kCatalogTdefPage = 2;
inline constexpr std::uint32_t kGlobalMapPage = 1;
inline constexpr std::uint32_t kJet4Magic1625 = 1625;  // constant seen in every Jet 4 TDEF and descriptor

inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr std::uint16_t kRowDeletedFlag = 0x8000;  // not a row of its own (deleted or relocated data)
inline constexpr std::uint16_t kRowOverflowFlag = 0x4000;  // row data lives where the pointer says

inline constexpr std::uint8_t kColFixed = 0x01;
inline constexpr std::uint8_t kColUpdatable = 0x02;
inline constexpr std::uint8_t kColExtCompressedUnicode = 0x01;

enum class ColumnType : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

inline constexpr std::uint16_t kSortGeneral = 0x0409;
inline constexpr std::uint16_t kCodePage1252 = 1252;

}  // namespace jet
