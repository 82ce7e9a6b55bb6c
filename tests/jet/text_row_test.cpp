// Text encodings, name comparison, the header keystream, page/row pointers and the row format
// (Jet 3 jump table).
#include <gtest/gtest.h>

#include "jet/header.h"
#include "jet/row.h"
#include "jet/row_pointer.h"
#include "jet/text.h"

using jet::Bytes;

TEST(Text, Cp1252CoversWesternCharactersAndRefusesOthers) {
    auto bytes = jet::encodeCp1252(jet::utf8ToUtf16("€–é", "t"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (Bytes{0x80, 0x96, 0xE9}));
    EXPECT_EQ(jet::utf16ToUtf8(jet::decodeCp1252(*bytes)), "€–é");
    EXPECT_FALSE(jet::encodeCp1252(jet::utf8ToUtf16("Ω", "t")));
    // The five bytes 1252 leaves unassigned read as C1 controls and are written back as they were.
    const Bytes unassigned{0x81, 0x8D, 0x8F, 0x90, 0x9D};
    EXPECT_EQ(jet::decodeCp1252(unassigned), u"\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(jet::encodeCp1252(jet::decodeCp1252(unassigned)), unassigned);
    EXPECT_FALSE(jet::encodeCp1252(u"\u0080"));  // 0x80 is the euro sign
    EXPECT_THROW(jet::utf8ToUtf16("\xC3", "value"), jet::Error);  // truncated sequence
    EXPECT_THROW(jet::utf8ToUtf16("\xC0\xAF", "value"), jet::Error);  // overlong
}

TEST(Text, Jet4CompressionOnlyWhereEveryReaderAgrees) {
    EXPECT_EQ(jet::encodeJet4Text(u"abc", true), (Bytes{0xFF, 0xFE, 'a', 'b', 'c'}));
    EXPECT_EQ(jet::encodeJet4Text(u"abc", false), (Bytes{'a', 0, 'b', 0, 'c', 0}));
    EXPECT_EQ(jet::encodeJet4Text(u"ab", true), (Bytes{'a', 0, 'b', 0}));  // too short to gain
    EXPECT_EQ(jet::encodeJet4Text(u"a\u20ACc", true), (Bytes{'a', 0, 0xAC, 0x20, 'c', 0}));
    // Toggles between one-byte and UCS-2 runs, ending in either mode.
    Bytes mixed{0xFF, 0xFE, 'a', 0x00, 0xA9, 0x03, 0x00, 'b'};
    EXPECT_EQ(jet::decodeJet4Text(mixed), u"a\u03A9b");
    Bytes endsWide{0xFF, 0xFE, 'a', 0x00, 0xA9, 0x03};
    EXPECT_EQ(jet::decodeJet4Text(endsWide), u"a\u03A9");
}

TEST(Text, NamesCompareWithoutCase) {
    EXPECT_TRUE(jet::namesEqual("variables", "VARIABLES"));
    EXPECT_TRUE(jet::namesEqual("Ärger", "äRGER"));
    EXPECT_TRUE(jet::namesEqual("Straße", "STRAßE"));
    EXPECT_FALSE(jet::namesEqual("CDPath", "CDPaths"));
    EXPECT_FALSE(jet::namesEqual("a", "b"));
}

TEST(Header, KeystreamMatchesTheKnownPasswordKey) {
    // The classic Access 97 password XOR key is this keystream from 0x42.
    const Bytes known{0x86, 0xFB, 0xEC, 0x37, 0x5D, 0x44, 0x9C, 0xFA, 0xC6, 0x5E, 0x28, 0xE6, 0x13};
    auto mask = jet::headerMask();
    EXPECT_TRUE(std::equal(known.begin(), known.end(), mask.begin() + (jet::kHeaderPassword - jet::kHeaderMaskStart)));
}

TEST(RowPointer, RowInTheFirstByteAndPageInTheOtherThree) {
    // As stored: 03 0A 00 00 is row 3 of page 10.
    auto p = jet::RowPointer::decode(jet::View(Bytes{0x03, 0x0A, 0x00, 0x00}, "pointer").u32(0));
    EXPECT_EQ(p.page, 10u);
    EXPECT_EQ(p.row, 3u);
    EXPECT_EQ(jet::RowPointer::decode(0xFFFFFFFFu).page, 0xFFFFFFu);
    for (std::uint32_t raw : {0u, 0x00000A03u, 0x12345678u, 0xFFFFFFFFu}) EXPECT_EQ(jet::RowPointer::decode(raw).encode(), raw);
    EXPECT_TRUE(jet::RowPointer{}.isNull());
    EXPECT_FALSE((jet::RowPointer{0, 1}.isNull()));
}

namespace {

jet::RowImage rowWithValues(std::vector<std::size_t> lengths, std::uint16_t ncols) {
    jet::RowImage r;
    r.ncols = ncols;
    r.nullMask.assign((ncols + 7u) / 8u, 0xFF);
    r.fixed = Bytes{1, 2, 3};
    for (std::size_t i = 0; i < lengths.size(); ++i) r.var.push_back(Bytes(lengths[i], static_cast<std::uint8_t>('a' + i)));
    return r;
}

}  // namespace

TEST(Row, RoundTripsAcrossJumpTableBoundaries) {
    const std::vector<std::vector<std::size_t>> cases = {
        {}, {0}, {10, 0, 20}, {250}, {251}, {252, 3}, {255, 255}, {300}, {0, 256, 0}, {700, 1, 1, 40}, {1000, 900}, {200, 200, 200, 200, 200},
    };
    for (auto version : {jet::Version::Jet3, jet::Version::Jet4}) {
        const auto& layout = jet::layoutFor(version);
        for (const auto& lengths : cases) {
            for (std::uint16_t ncols : {std::uint16_t(8), std::uint16_t(12)}) {
                jet::RowImage r = rowWithValues(lengths, ncols);
                Bytes encoded = jet::encodeRow(layout, r);
                jet::RowImage back = jet::decodeRow(layout, encoded, true, "row");
                SCOPED_TRACE(::testing::Message() << (layout.jet4() ? "Jet 4" : "Jet 3") << " row of " << encoded.size() << " bytes");
                EXPECT_EQ(back.ncols, r.ncols);
                EXPECT_EQ(back.fixed, r.fixed);
                EXPECT_EQ(back.var, r.var);
                EXPECT_EQ(back.nullMask, r.nullMask);
            }
        }
    }
}

TEST(Row, Jet3JumpTableLayout) {
    const auto& layout = jet::layoutFor(jet::Version::Jet3);
    jet::RowImage r;
    r.ncols = 2;
    r.nullMask = {0x03};
    r.var = {Bytes(300, 'x'), Bytes{}};
    Bytes b = jet::encodeRow(layout, r);
    // eod = 301: one jump entry naming slot 1 (the first offset at or past 256), next to nvar.
    ASSERT_EQ(b.size(), 307u);
    EXPECT_EQ(b[306], 0x03);  // null mask
    EXPECT_EQ(b[305], 2);     // nvar
    EXPECT_EQ(b[304], 1);     // jump entry 1
    EXPECT_EQ(b[303], 1);     // slot 0 low byte (offset 1)
    EXPECT_EQ(b[302], 301 & 0xFF);  // slot 1 starts at eod
    EXPECT_EQ(b[301], 301 & 0xFF);  // eod

    // A row just past 256 bytes whose data ends below 256 carries one filler byte.
    r.var = {Bytes(250, 'y'), Bytes{}};
    r.ncols = 8 * 5;
    r.nullMask.assign(5, 0);
    Bytes filler = jet::encodeRow(layout, r);
    ASSERT_GT(filler.size(), 256u);
    EXPECT_EQ(filler[filler.size() - 5 - 1 - 1], 0xFF);
    EXPECT_EQ(jet::decodeRow(layout, filler, true, "row").var, r.var);
}

TEST(Row, TablesWithoutVariableColumnsHaveNoTrailer) {
    const auto& layout = jet::layoutFor(jet::Version::Jet4);
    Bytes row{0x02, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x03};
    jet::RowImage r = jet::decodeRow(layout, row, false, "row");
    EXPECT_EQ(r.fixed, (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_TRUE(r.present(1));
    EXPECT_EQ(jet::encodeRow(layout, r), row);
}

TEST(Row, DamagedRowsAreFormatErrors) {
    const auto& layout = jet::layoutFor(jet::Version::Jet4);
    EXPECT_THROW(jet::decodeRow(layout, Bytes{0x40, 0x00, 0x01}, true, "row"), jet::FormatError);
    // var offsets pointing past the trailer
    Bytes bad{0x01, 0x00, 'a', 0x50, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01};
    EXPECT_THROW(jet::decodeRow(layout, bad, true, "row"), jet::FormatError);
}
