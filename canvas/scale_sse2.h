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

// Between the passes the vector code keeps each channel less 32768, as a signed 16-bit value:
// what SSE2's signed multiply-add takes. The weights of every pixel add up to kWeightOne, so the
// down pass adds back 32768 * kWeightOne and the sums are exactly the plain loops'.
constexpr int kVectorBias = 32768;

// Two taps of one destination column: source pixels `first` and `first + 1` (the second with
// weight 0 when the column has an odd number of taps), and their weights as 16-bit pairs.
struct TapPair {
    std::uint32_t first;
    std::int16_t weights[8];
};

// Every column's taps in pairs: the pairs of column x are pairs[start[x]] up to pairs[start[x + 1]].
struct AcrossPairs {
    std::vector<TapPair> pairs;
    std::vector<std::size_t> start;
};
AcrossPairs tapPairs(const std::vector<Taps>& across);

// One source row scaled across into `m` (4 channels a column, biased: the bits of signed values),
// for `columns` columns.
// `line` is read one pixel past the last one a tap names.
void acrossRowVectors(const Pixel* line, const AcrossPairs& across, std::uint16_t* m, std::size_t columns);

// One destination row of `columns` pixels from the rows scaled across that its taps reach. Each
// of those rows is read up to the next whole group of four columns.
void downRowVectors(const std::uint16_t* const* rows, const std::int32_t* weights, std::size_t taps,
                    std::size_t columns, std::uint32_t* out);

// The columns a row scaled across is given, for downRowVectors to read whole groups of four.
constexpr std::size_t paddedColumns(std::size_t columns) { return (columns + 3) / 4 * 4; }

}  // namespace canvas::scaling
#endif
