#pragma once
// The Jet 3 / Jet 4 file structures, every offset named once. What the two versions share is a
// constant below; what differs, or what one version lacks, is in its Layout. § numbers are the
// sections of the Jet format notes (../shared/jet-format-notes.md) each structure follows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace jet {

enum class Version { Jet3, Jet4 };

// How a version stores text (§4.4, §7): Jet 3 the bytes of code page 1252; Jet 4 UCS-2, which a
// column may let the engine compress.
enum class TextCodec { CodePage1252, Ucs2 };
// How a row records where its variable-length values start (§7): Jet 3 one byte each, with a jump
// byte for every 256 bytes of row; Jet 4 two bytes each.
enum class VarOffsets { OneByteWithJumps, TwoBytes };

// Where a version stores a field; nullopt when that version has no such field.
using Offset = std::optional<std::size_t>;

struct Layout {
    Version version;
    const char* name;             // "Jet 3", "Jet 4": how messages name the format
    std::uint32_t formatVersion;  // u32 at kHeaderVersion (§1)
    std::uint32_t pageSize;       // §1
    std::uint64_t maxFileSize;    // the largest database the engine of that version keeps (1 GB / 2 GB)

    // Page 0, offsets in the decoded page (§2).
    struct HeaderFields {
        std::size_t maskedLength;    // bytes from kHeaderMaskStart that are RC4-obscured (§2.1)
        std::size_t passwordLength;  // bytes of the password field at kHeaderPassword (§2.3)
        std::size_t sortOrder;       // u16 collation LCID (§2.2)
        Offset creationDate;         // OLE date double; its whole days mask the Jet 4 password (§2.2, §2.3)
        Offset unknown;              // u16 every Access 97 sample file carries as 1
        Offset trailer;              // plain bytes just past the obscured region (§2.1)
    } header;

    // Data pages (§6).
    struct DataFields {
        Offset unknown;         // u32 of unknown meaning, kept as found
        std::size_t rowCount;   // u16
        std::size_t rowTable;   // first u16 row offset entry; the page header ends here
    } data;

    // Table definition pages: header (§4.1, §4.2) and the sizes of the blocks after it (§4.3).
    struct TdefFields {
        Offset signature;            // kTdefSignature (§4.1)
        Offset freeSpace;            // u16: pageSize - tdef_len - kTdefFreeSpaceSlack (§4.1)
        Offset magic;                // u32 kMagic1625
        std::size_t numRows;         // u32
        std::size_t nextAutonumber;  // u32
        Offset autonumberFlag;       // u8 kAutonumberFlag
        std::size_t tableType;       // u8
        std::size_t maxCols;         // u16
        std::size_t numVarCols;      // u16
        std::size_t numCols;         // u16
        std::size_t numIdx;          // u32
        std::size_t numRealIdx;      // u32
        std::size_t ownedMap;        // page/row pointer
        std::size_t freeMap;         // page/row pointer
        std::size_t firstBlock;
        std::size_t realIdxEntry;    // block 1: per-index row-count entry
        std::size_t physIdxEntry;    // block 4: physical index definition
        std::size_t physIdxColumns;  // its first (column, order) pair
        std::size_t logIdxEntry;     // block 5: logical index definition
        std::size_t logIdxPhysical;  // its u32 number of the physical index it uses
        std::size_t nameLengthSize;  // block 3: 1 (bytes) or 2 (UCS-2 byte count)
    } tdef;

    // One column descriptor, offsets inside it (§4.4).
    struct ColumnFields {
        std::size_t size;
        std::size_t type;         // u8
        Offset magic;             // u32 kMagic1625
        std::size_t number;       // u16
        std::size_t varIndex;     // u16
        std::size_t numberAgain;  // u16, written as the number
        Offset unknown;           // u16 kColUnknownValue
        std::size_t sortOrder;    // u16 (text)
        Offset precision;         // u8 (Decimal), where text keeps its sort order
        Offset scale;             // u8 (Decimal)
        Offset codePage;          // u16
        std::size_t flags;        // u8
        Offset extFlags;          // u8
        std::size_t fixedOffset;  // u16
        std::size_t length;       // u16
    } column;

    // Rows (§7).
    struct RowFields {
        std::size_t countSize;  // size of ncols, nvar, var offsets and eod: 1 or 2
        std::size_t maxSize;    // §6 Limits
        VarOffsets varOffsets;
    } row;

    // Text in rows, names and the password (§2.3, §4.4, §7).
    struct TextFields {
        TextCodec codec;
        std::size_t bytesPerChar;  // Text(n) is n bytes in Jet 3 and n UCS-2 units in Jet 4
    } text;

    // Column types a version has beyond those both share (§4.4).
    struct TypeFields {
        bool decimal;  // Decimal (0x10) with its precision and scale
    } types;

    bool jet4() const { return version == Version::Jet4; }
    std::size_t textBytesPerChar() const { return text.bytesPerChar; }
};

const Layout& layoutFor(Version version);
// The version whose formatVersion this is; nullopt for any other number.
std::optional<Version> versionNumbered(std::uint32_t formatVersion);

// Page 0 (§2.2).
inline constexpr std::size_t kHeaderMagic = 0x00;  // u32 kHeaderMagicValue
inline constexpr std::size_t kHeaderEngineName = 0x04;
inline constexpr std::size_t kHeaderVersion = 0x14;
inline constexpr std::size_t kHeaderMaskStart = 0x18;  // §2.1
inline constexpr std::size_t kHeaderCodePage = 0x3C;
inline constexpr std::size_t kHeaderDbKey = 0x3E;
inline constexpr std::size_t kHeaderPassword = 0x42;  // §2.3
inline constexpr std::uint32_t kHeaderMagicValue = 0x00000100;  // bytes 00 01 00 00

// The first bytes of every page (§1); the header page has only the type.
inline constexpr std::size_t kPageType = 0;
inline constexpr std::size_t kPageMark = 1;
inline constexpr std::uint8_t kPageMarkValue = 0x01;  // on data, TDEF and usage bitmap pages
inline constexpr std::uint8_t kPageHeader = 0x00;
inline constexpr std::uint8_t kPageData = 0x01;
inline constexpr std::uint8_t kPageTdef = 0x02;
inline constexpr std::uint8_t kPageUsageBitmap = 0x05;
// In Access-made files too: index pages, and two types of unknown meaning.
inline constexpr std::uint8_t kPageIndexNode = 0x03;
inline constexpr std::uint8_t kPageIndexLeaf = 0x04;
inline constexpr std::uint8_t kPageUnknown8 = 0x08;
inline constexpr std::uint8_t kPageUnknown9 = 0x09;

// Page numbers are 24 bits: the upper bytes of a page/row pointer, the low bytes of a catalog Id.
inline constexpr std::uint32_t kPageNumberMask = 0x00FFFFFF;

// The catalog's definition is always here (§3).
inline constexpr std::uint32_t kCatalogTdefPage = 2;
// Header, global usage map and the catalog's definition: no database has fewer pages.
inline constexpr std::uint32_t kMinPages = 3;

// Data pages (§6).
inline constexpr std::size_t kDataPageFreeSpace = 2;  // u16
inline constexpr std::size_t kDataPageTdef = 4;   // u32 owning TDEF page
inline constexpr std::size_t kMaxRowsPerPage = 0xFF;  // row numbers are one byte in pointers
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr std::uint16_t kRowDeletedFlag = 0x8000;  // not a row of its own (deleted or relocated data)
inline constexpr std::uint16_t kRowOverflowFlag = 0x4000;  // row data lives where the pointer says

// Table definitions (§4.1-§4.3).
inline constexpr std::size_t kTdefNextPage = 4;  // u32, 0 = last
inline constexpr std::size_t kTdefLength = 8;    // u32 tdef_len
inline constexpr std::size_t kTdefContinuationHeader = 8;
inline constexpr std::size_t kTdefFreeSpaceSlack = 8;
inline constexpr std::array<std::uint8_t, 2> kTdefSignature = {'V', 'C'};
inline constexpr std::uint32_t kMagic1625 = 1625;  // in every Access-made Jet 4 TDEF and descriptor
inline constexpr std::uint8_t kAutonumberFlag = 0x01;  // as Access files carry it
inline constexpr std::size_t kIndexColumnSlots = 10;   // (u16 column, u8 order) pairs of a physical index
inline constexpr std::size_t kIndexColumnSlotSize = 3;
inline constexpr std::uint16_t kIndexColumnUnused = 0xFFFF;
inline constexpr std::uint16_t kLongValueMapsEnd = 0xFFFF;  // ends the block 7 list

// Column descriptors (§4.4).
inline constexpr std::uint16_t kColUnknownValue = 1;  // what Access 97 files mostly carry
inline constexpr std::uint8_t kColFixed = 0x01;
inline constexpr std::uint8_t kColUpdatable = 0x02;
inline constexpr std::uint8_t kColAutoLong = 0x04;   // AutoNumber, on a Long column only
inline constexpr std::uint8_t kColAutoGuid = 0x40;   // AutoNumber, on a Replication ID (GUID) column only
inline constexpr std::uint8_t kColSystem = 0x10;  // seen on system columns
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

// Usage map rows (§5).
inline constexpr std::size_t kMapType = 0;  // u8
inline constexpr std::uint8_t kMapInline = 0;
inline constexpr std::uint8_t kMapReference = 1;
inline constexpr std::size_t kInlineMapStartPage = 1;  // u32
inline constexpr std::size_t kInlineMapBitmap = 5;
inline constexpr std::size_t kReferenceMapPages = 1;  // u32 bitmap page numbers, 0 = none
inline constexpr std::size_t kBitmapPageHeader = 4;

// MEMO / OLE values in a row (§8).
inline constexpr std::size_t kLongValueHeader = 12;
inline constexpr std::size_t kLongValuePointer = 4;  // page/row pointer after the u32 length
inline constexpr std::uint32_t kLongValueInline = 0x80000000u;
inline constexpr std::uint32_t kLongValueSingleRow = 0x40000000u;
inline constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFFu;
inline constexpr std::size_t kLvalNextRow = 0;  // chained LVAL rows: pointer to the next, then data
inline constexpr std::size_t kLvalData = 4;
inline constexpr std::uint32_t kLvalPageOwner = 0x4C41564C;  // "LVAL" in the data page's tdef field
// The tdef field of the global map's page and of pages holding usage-map rows (§5).
inline constexpr std::uint32_t kGlobalMapOwner = 1;
inline constexpr std::uint32_t kUsageMapsOwner = 0;

// Fixed sizes of the numeric and date types (§4.4); Decimal is Jet 4's 0x10.
inline constexpr std::size_t kDecimalSize = 17;  // sign byte, then four u32, most significant first
inline constexpr std::uint8_t kDecimalNegative = 0x80;
inline constexpr std::size_t kGuidSize = 16;

}  // namespace jet
