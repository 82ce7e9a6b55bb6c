#include "jet/format.h"

namespace jet {

namespace {

constexpr Layout kJet3{
    .version = Version::Jet3,
    .pageSize = 2048,
    .maskedRegionLength = 126,
    .passwordLength = 20,
    .dataRowCount = 8,
    .dataRowTable = 10,
    .tdefNumRows = 12,
    .tdefTableType = 20,
    .tdefMaxCols = 21,
    .tdefNumVarCols = 23,
    .tdefNumCols = 25,
    .tdefNumIdx = 27,
    .tdefNumRealIdx = 31,
    .tdefOwnedMap = 35,
    .tdefFreeMap = 39,
    .tdefFirstBlock = 43,
    .realIdxEntry = 8,
    .physIdxEntry = 39,
    .physIdxColumns = 0,
    .logIdxEntry = 20,
    .nameLengthSize = 1,
    .colDesc = 18,
    .colType = 0,
    .colNumber = 1,
    .colVarIndex = 3,
    .colNumberAgain = 5,
    .colSortOrder = 9,
    .colCodePage = 11,
    .colFlags = 13,
    .colExtFlags = 0,
    .colFixedOffset = 14,
    .colLength = 16,
    .rowCountSize = 1,
    .maxRowSize = 2012,
};

constexpr Layout kJet4{
    .version = Version::Jet4,
    .pageSize = 4096,
    .maskedRegionLength = 128,
    .passwordLength = 40,
    .dataRowCount = 12,
    .dataRowTable = 14,
    .tdefNumRows = 16,
    .tdefTableType = 40,
    .tdefMaxCols = 41,
    .tdefNumVarCols = 43,
    .tdefNumCols = 45,
    .tdefNumIdx = 47,
    .tdefNumRealIdx = 51,
    .tdefOwnedMap = 55,
    .tdefFreeMap = 59,
    .tdefFirstBlock = 63,
    .realIdxEntry = 12,
    .physIdxEntry = 52,
    .physIdxColumns = 4,
    .logIdxEntry = 28,
    .nameLengthSize = 2,
    .colDesc = 25,
    .colType = 0,
    .colNumber = 5,
    .colVarIndex = 7,
    .colNumberAgain = 9,
    .colSortOrder = 11,
    .colCodePage = 0,
    .colFlags = 15,
    .colExtFlags = 16,
    .colFixedOffset = 21,
    .colLength = 23,
    .rowCountSize = 2,
    .maxRowSize = 4060,
};

}  // namespace

const Layout& layoutFor(Version version) { return version == Version::Jet3 ? kJet3 : kJet4; }

}  // namespace jet
