#include "canvas/scale_sse2.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace canvas::scaling {

AcrossPairs tapPairs(const std::vector<Taps>& across) {
    AcrossPairs result;
    result.start.reserve(across.size() + 1);
    for (const Taps& t : across) {
        result.start.push_back(result.pairs.size());
        for (std::size_t k = 0; k < t.weights.size(); k += 2) {
            const auto w0 = static_cast<std::int16_t>(t.weights[k]);
            const auto w1 = static_cast<std::int16_t>(k + 1 < t.weights.size() ? t.weights[k + 1] : 0);
            const auto first = static_cast<std::uint32_t>(t.first) + static_cast<std::uint32_t>(k);
            // Loaded unaligned later: a vector type kept in a container need not be 16-byte aligned.
            result.pairs.push_back({first, {w0, w1, w0, w1, w0, w1, w0, w1}});
        }
    }
    result.start.push_back(result.pairs.size());
    return result;
}

void acrossRowVectors(const Pixel* line, const AcrossPairs& across, std::uint16_t* m, std::size_t columns) {
    const __m128i zero = _mm_setzero_si128();
    // Rounded, shifted and biased in one: the bias is a whole multiple of what the shift drops.
    const __m128i round = _mm_set1_epi32((1 << (kMiddleShift - 1)) - (kVectorBias << kMiddleShift));
    const TapPair* pairs = across.pairs.data();
    // The pair's two pixels in one load, then channel by channel, each pixel's value beside the
    // other's: one multiply-add per pair.
    auto weighed = [&](const TapPair& pair) {
        const __m128i ab = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&line[pair.first]));
        return _mm_madd_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(ab, _mm_srli_si128(ab, 4)), zero),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair.weights)));
    };
    auto finished = [&](__m128i sum) { return _mm_srai_epi32(_mm_add_epi32(sum, round), kMiddleShift); };
    std::size_t x = 0;
    if (across.pairs.size() == columns) {
        // Enlarging: one pair a column, two columns a store.
        for (; x + 1 < columns; x += 2) {
            const __m128i v = _mm_packs_epi32(finished(weighed(pairs[x])), finished(weighed(pairs[x + 1])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m + x * 4), v);
        }
    }
    const std::size_t* start = across.start.data();
    for (; x < columns; ++x) {
        __m128i sum = zero;
        for (std::size_t p = start[x]; p < start[x + 1]; ++p) sum = _mm_add_epi32(sum, weighed(pairs[p]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(m + x * 4), _mm_packs_epi32(finished(sum), zero));
    }
}

void downRowVectors(const std::uint16_t* const* rows, const std::int32_t* weights, std::size_t taps,
                    std::size_t columns, std::uint32_t* out) {
    // The taps in pairs of rows, with both weights in each 32-bit lane (an odd last tap pairs
    // with itself at weight 0).
    struct RowPair {
        const std::uint16_t* first;
        const std::uint16_t* second;
        __m128i weights;
    };
    constexpr std::size_t kMostPairs = 64;
    RowPair local[kMostPairs];
    std::vector<RowPair> many;
    RowPair* pairs = local;
    const std::size_t count = (taps + 1) / 2;
    if (count > kMostPairs) {
        many.resize(count);
        pairs = many.data();
    }
    for (std::size_t k = 0, i = 0; k < taps; k += 2, ++i) {
        const bool both = k + 1 < taps;
        const auto w0 = static_cast<std::uint16_t>(weights[k]);
        const auto w1 = static_cast<std::uint16_t>(both ? weights[k + 1] : 0);
        pairs[i] = {rows[k], rows[both ? k + 1 : k], _mm_set1_epi32(static_cast<int>(std::uint32_t{w1} << 16 | w0))};
    }
    const __m128i start = _mm_set1_epi32((1 << (kFinalShift - 1)) + (kVectorBias << kWeightBits));
    for (std::size_t x = 0; x < columns; x += 4) {
        __m128i s[4] = {start, start, start, start};
        for (std::size_t i = 0; i < count; ++i) {
            const RowPair& pair = pairs[i];
            for (int h = 0; h < 2; ++h) {
                const std::size_t at = x * 4 + static_cast<std::size_t>(h) * 8;
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair.first + at));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair.second + at));
                s[h * 2] = _mm_add_epi32(s[h * 2], _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair.weights));
                s[h * 2 + 1] = _mm_add_epi32(s[h * 2 + 1], _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pair.weights));
            }
        }
        for (__m128i& v : s) v = _mm_srli_epi32(v, kFinalShift);
        // Saturating packs: at most 255 each, as the plain loop's min() keeps them.
        __m128i px = _mm_packus_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3]));
        // No colour brighter than its coverage: each channel at most the pixel's alpha.
        __m128i alpha = _mm_srli_epi32(px, 24);
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        px = _mm_min_epu8(px, alpha);
        if (columns - x >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), px);
        } else {
            std::uint32_t last[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), px);
            std::memcpy(out + x, last, (columns - x) * sizeof(std::uint32_t));
        }
    }
}

}  // namespace canvas::scaling
#endif
