#pragma once
// SSE2 forms of the two passes of picture scaling, for the processors every supported Windows
// runs on. Integer arithmetic throughout, on the same weights: they give exactly the pixels of
// the plain loops, which a unit test holds them to.
#if defined(__SSE2__)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/scale_filter.h"

namespace canvas::scaling {

// Two taps of one destination column: source pixels `first` and `second` (the same pixel with
// weight 0 when the column has an odd number of taps), and their weights as 16-bit pairs.
struct TapPair {
    std::uint32_t first, second;
    std::int16_t weights[8];
};

// Every column's taps in pairs: the pairs of column x are pairs[start[x]] up to pairs[start[x + 1]].
struct AcrossPairs {
    std::vector<TapPair> pairs;
    std::vector<std::size_t> start;
};
AcrossPairs tapPairs(const std::vector<Taps>& across);

// One source row scaled across into `m` (4 channels of 16 bits a column), for `columns` columns.
void acrossRowVectors(const Pixel* line, const AcrossPairs& across, std::uint16_t* m, std::size_t columns);

// One destination row from the rows scaled across that its taps reach, four pixels at a time as
// far as whole groups of four go; returns how many pixels it did, leaving the rest to the caller.
std::size_t downRowVectors(const std::uint16_t* const* rows, const std::int32_t* weights, std::size_t taps,
                           std::size_t columns, std::uint32_t* out);

}  // namespace canvas::scaling
#endif
