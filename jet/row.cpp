#include "jet/row.h"

namespace jet {

namespace {

// The variable-column table of a row: each slot's start, then the end of the data (eod), and
// where the table itself begins in the row.
struct VarTable {
    std::vector<std::size_t> offsets;
    std::size_t start;
};

// Jet 4: eod and the slot starts as u16, last slot first, ending just before nvar.
VarTable readTwoByteOffsets(const View& v, std::size_t cs, std::size_t nvarPos, std::size_t nvar,
                            const std::string& where) {
    if (nvarPos < cs + 2 * (nvar + 1)) corrupt(where + ": variable-column table larger than the row");
    VarTable t{std::vector<std::size_t>(nvar + 1), nvarPos - 2 * (nvar + 1)};
    for (std::size_t i = 0; i <= nvar; ++i) t.offsets[i] = v.u16(nvarPos - 2 * (i + 1));
    return t;
}

// Jet 3: the low byte of each offset, and a jump byte for every 256 bytes of row naming the first
// slot past that boundary; a row may carry one jump byte more than its data needs.
VarTable readOneByteOffsetsWithJumps(const View& v, std::size_t cs, std::size_t rowLength, std::size_t nvarPos,
                                     std::size_t nvar, const std::string& where) {
    const std::size_t J = (rowLength - 1) / 256;
    if (nvarPos < cs + J + nvar + 1) corrupt(where + ": variable-column table larger than the row");
    VarTable t{std::vector<std::size_t>(nvar + 1), nvarPos - J - 1 - nvar};
    const std::size_t realJumps = (t.start / 256 < J) ? J - 1 : J;
    std::size_t count = 0, jk = 1;
    for (std::size_t i = 0; i <= nvar; ++i) {
        while (jk <= realJumps && v.u8(nvarPos - jk) == i) {
            ++count;
            ++jk;
        }
        t.offsets[i] = v.u8(nvarPos - J - 1 - i) + 256 * count;
    }
    return t;
}

void writeTwoByteOffsets(Bytes& out, const std::vector<std::size_t>& offsets) {
    const std::size_t nvar = offsets.size() - 1;
    if (offsets.back() > 0xFFFF) fail("Row too large");
    for (std::size_t i = nvar + 1; i-- > 0;) append16(out, static_cast<std::uint16_t>(offsets[i]));
    append16(out, static_cast<std::uint16_t>(nvar));
}

void writeOneByteOffsetsWithJumps(Bytes& out, const std::vector<std::size_t>& offsets, std::size_t maskSize) {
    const std::size_t nvar = offsets.size() - 1;
    const std::size_t eod = offsets.back();
    const std::size_t L0 = eod + 1 + nvar + 1 + maskSize;
    std::size_t J = 0;
    for (;;) {
        std::size_t next = (L0 + J - 1) / 256;
        if (next == J) break;
        J = next;
    }
    const std::size_t realJumps = eod / 256;
    // Readers skip at most one filler byte; a row needing more cannot be read back by them.
    if (realJumps > J || J - realJumps > 1) fail("Row cannot be laid out in the Jet 3 row format");
    for (std::size_t i = nvar + 1; i-- > 0;) out.push_back(static_cast<std::uint8_t>(offsets[i] & 0xFF));
    std::vector<std::uint8_t> jumps(J, 0xFF);
    for (std::size_t k = 1; k <= realJumps; ++k) {
        std::size_t i = 0;
        while (i <= nvar && offsets[i] < 256 * k) ++i;
        jumps[k - 1] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t k = J; k >= 1; --k) out.push_back(jumps[k - 1]);  // entry 1 sits next to nvar
    out.push_back(static_cast<std::uint8_t>(nvar));
}

}  // namespace

bool RowImage::present(std::uint16_t c) const {
    if (c >= ncols || c / 8u >= nullMask.size()) return false;
    return (nullMask[c / 8u] >> (c % 8u)) & 1u;
}

void RowImage::setPresent(std::uint16_t c, bool on) {
    if (c >= ncols || c / 8u >= nullMask.size()) fail("Internal error: column number beyond the row's null mask");
    auto bit = static_cast<std::uint8_t>(1u << (c % 8u));
    if (on)
        nullMask[c / 8u] |= bit;
    else
        nullMask[c / 8u] &= static_cast<std::uint8_t>(~bit);
}

void RowImage::widen(std::uint16_t newNcols, std::uint16_t nvar, std::size_t fixedLength) {
    if (newNcols > ncols) {
        ncols = newNcols;
        nullMask.resize((ncols + 7u) / 8u, 0);  // new columns are NULL
    }
    if (nvar > var.size()) var.resize(nvar);
    if (fixedLength > fixed.size()) fixed.resize(fixedLength, 0);
}

RowImage decodeRow(const Layout& layout, ByteSpan bytes, bool tableHasVarColumns, const std::string& where) {
    View v(bytes, where);
    const std::size_t L = bytes.size();
    const std::size_t cs = layout.row.countSize;
    RowImage r;
    r.ncols = cs == 1 ? v.u8(0) : v.u16(0);
    const std::size_t M = (r.ncols + 7u) / 8u;
    if (L < cs + M) corrupt(where + ": row of " + std::to_string(L) + " bytes is shorter than its null mask");
    ByteSpan mask = v.sub(L - M, M);
    r.nullMask.assign(mask.begin(), mask.end());
    r.hasVarSection = tableHasVarColumns;
    if (!tableHasVarColumns) {
        ByteSpan f = v.sub(cs, L - M - cs);
        r.fixed.assign(f.begin(), f.end());
        return r;
    }

    if (L < cs + M + cs) corrupt(where + ": row too short for its variable-column count");
    const std::size_t nvarPos = L - M - cs;
    const std::size_t nvar = cs == 1 ? v.u8(nvarPos) : v.u16(nvarPos);
    const VarTable table = layout.row.varOffsets == VarOffsets::TwoBytes
                               ? readTwoByteOffsets(v, cs, nvarPos, nvar, where)
                               : readOneByteOffsetsWithJumps(v, cs, L, nvarPos, nvar, where);
    const std::vector<std::size_t>& offsets = table.offsets;
    const std::size_t eod = offsets[nvar];
    const std::size_t trailerStart = table.start;
    if (eod > trailerStart) corrupt(where + ": variable data runs into the row trailer");
    std::size_t previous = offsets[0];
    if (previous < cs) corrupt(where + ": variable data starts inside the column count");
    for (std::size_t i = 0; i <= nvar; ++i) {
        if (offsets[i] < previous || offsets[i] > eod)
            corrupt(where + ": variable-column offsets out of order");
        previous = offsets[i];
    }
    ByteSpan f = v.sub(cs, offsets[0] - cs);
    r.fixed.assign(f.begin(), f.end());
    r.var.resize(nvar);
    for (std::size_t i = 0; i < nvar; ++i) {
        ByteSpan s = v.sub(offsets[i], offsets[i + 1] - offsets[i]);
        r.var[i].assign(s.begin(), s.end());
    }
    return r;
}

Bytes encodeRow(const Layout& layout, const RowImage& r) {
    const std::size_t cs = layout.row.countSize;
    const std::size_t nvar = r.var.size();
    const std::size_t M = (r.ncols + 7u) / 8u;
    if (r.nullMask.size() != M) fail("Internal error: null mask does not match the column count");
    if (cs == 1 && (r.ncols > 0xFF || nvar > 0xFF)) fail("Row has more columns than a Jet 3 row can carry");
    Bytes out;
    if (cs == 1)
        out.push_back(static_cast<std::uint8_t>(r.ncols));
    else
        append16(out, r.ncols);
    out.insert(out.end(), r.fixed.begin(), r.fixed.end());
    if (!r.hasVarSection) {
        out.insert(out.end(), r.nullMask.begin(), r.nullMask.end());
        return out;
    }
    std::vector<std::size_t> offsets;
    offsets.reserve(nvar + 1);
    for (const Bytes& value : r.var) {
        offsets.push_back(out.size());
        out.insert(out.end(), value.begin(), value.end());
    }
    const std::size_t eod = out.size();
    offsets.push_back(eod);
    if (layout.row.varOffsets == VarOffsets::TwoBytes)
        writeTwoByteOffsets(out, offsets);
    else
        writeOneByteOffsetsWithJumps(out, offsets, M);
    out.insert(out.end(), r.nullMask.begin(), r.nullMask.end());
    return out;
}

}  // namespace jet
