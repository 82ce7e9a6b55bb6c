#include "jet/format.h"

namespace jet {

namespace {

// One line per field, as the format notes' tables have it: pick(Jet 3, Jet 4), or the one version
// that has the field.
constexpr Layout makeLayout(Version v) {
    const bool jet4 = v == Version::Jet4;
    const auto pick = [jet4](std::size_t jet3Value, std::size_t jet4Value) { return jet4 ? jet4Value : jet3Value; };
    const auto jet3Only = [jet4](std::size_t offset) { return jet4 ? Offset{} : Offset{offset}; };
    const auto jet4Only = [jet4](std::size_t offset) { return jet4 ? Offset{offset} : Offset{}; };
    return Layout{
        .version = v,
        .name = jet4 ? "Jet 4" : "Jet 3",
        .formatVersion = jet4 ? 1u : 0u,
        .pageSize = jet4 ? 4096u : 2048u,
        .maxFileSize = jet4 ? (std::uint64_t{1} << 31) : (std::uint64_t{1} << 30),
        .header =
            {
                .maskedLength = pick(126, 128),
                .passwordLength = pick(20, 40),
                .sortOrder = pick(0x3A, 0x6E),
                .creationDate = jet4Only(0x72),
                .unknown = jet3Only(0x38),
                .trailer = jet4Only(0x98),
            },
        .data =
            {
                .unknown = jet4Only(8),
                .rowCount = pick(8, 12),
                .rowTable = pick(10, 14),
            },
        .tdef =
            {
                .signature = jet3Only(2),
                .freeSpace = jet4Only(2),
                .magic = jet4Only(12),
                .numRows = pick(12, 16),
                .nextAutonumber = pick(16, 20),
                .autonumberFlag = jet4Only(24),
                .tableType = pick(20, 40),
                .maxCols = pick(21, 41),
                .numVarCols = pick(23, 43),
                .numCols = pick(25, 45),
                .numIdx = pick(27, 47),
                .numRealIdx = pick(31, 51),
                .ownedMap = pick(35, 55),
                .freeMap = pick(39, 59),
                .firstBlock = pick(43, 63),
                .realIdxEntry = pick(8, 12),
                .physIdxEntry = pick(39, 52),
                .physIdxColumns = pick(0, 4),
                .logIdxEntry = pick(20, 28),
                .logIdxPhysical = pick(4, 8),
                .nameLengthSize = pick(1, 2),
            },
        .column =
            {
                .size = pick(18, 25),
                .type = 0,
                .magic = jet4Only(1),
                .number = pick(1, 5),
                .varIndex = pick(3, 7),
                .numberAgain = pick(5, 9),
                .unknown = jet3Only(7),
                .sortOrder = pick(9, 11),
                .precision = jet4Only(11),
                .scale = jet4Only(12),
                .codePage = jet3Only(11),
                .flags = pick(13, 15),
                .extFlags = jet4Only(16),
                .fixedOffset = pick(14, 21),
                .length = pick(16, 23),
            },
        .row =
            {
                .countSize = pick(1, 2),
                .maxSize = pick(2012, 4060),
                .varOffsets = jet4 ? VarOffsets::TwoBytes : VarOffsets::OneByteWithJumps,
            },
        .text =
            {
                .codec = jet4 ? TextCodec::Ucs2 : TextCodec::CodePage1252,
                .bytesPerChar = pick(1, 2),
            },
        .types =
            {
                .decimal = jet4,
            },
    };
}

constexpr Layout kJet3 = makeLayout(Version::Jet3);
constexpr Layout kJet4 = makeLayout(Version::Jet4);

}  // namespace

const Layout& layoutFor(Version version) { return version == Version::Jet3 ? kJet3 : kJet4; }

std::optional<Version> versionNumbered(std::uint32_t formatVersion) {
    for (const Layout* layout : {&kJet3, &kJet4})
        if (layout->formatVersion == formatVersion) return layout->version;
    return std::nullopt;
}

}  // namespace jet
