#include "canvas/scale_sse2.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace canvas::scaling {
namespace {

std::uint32_t loadPixel(const Pixel& p) {
    std::uint32_t v;
    std::memcpy(&v, p.data(), 4);
    return v;
}

}  // namespace

AcrossPairs tapPairs(const std::vector<Taps>& across) {
    AcrossPairs result;
    result.start.reserve(across.size() + 1);
    for (const Taps& t : across) {
        result.start.push_back(result.pairs.size());
        for (std::size_t k = 0; k < t.weights.size(); k += 2) {
            const bool both = k + 1 < t.weights.size();
            const auto w0 = static_cast<std::int16_t>(t.weights[k]);
            const auto w1 = static_cast<std::int16_t>(both ? t.weights[k + 1] : 0);
            const auto first = static_cast<std::uint32_t>(t.first) + static_cast<std::uint32_t>(k);
            // Loaded unaligned later: a vector type kept in a container need not be 16-byte aligned.
            result.pairs.push_back({first, both ? first + 1 : first, {w0, w1, w0, w1, w0, w1, w0, w1}});
        }
    }
    result.start.push_back(result.pairs.size());
    return result;
}

void acrossRowVectors(const Pixel* line, const AcrossPairs& across, std::uint16_t* m, std::size_t columns) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kMiddleShift - 1));
    const __m128i bias32 = _mm_set1_epi32(32768);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    for (std::size_t x = 0; x < columns; ++x) {
        __m128i sum = zero;
        for (std::size_t p = across.start[x]; p < across.start[x + 1]; ++p) {
            const TapPair& pair = across.pairs[p];
            const __m128i a = _mm_cvtsi32_si128(static_cast<int>(loadPixel(line[pair.first])));
            const __m128i b = _mm_cvtsi32_si128(static_cast<int>(loadPixel(line[pair.second])));
            // Channel by channel, each pixel's value beside the other's: one multiply-add per pair.
            const __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair.weights));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(ab, weights));
        }
        // To 16 bits unsigned (at most 255 << 8) through the signed pack: shifted down and back.
        __m128i v = _mm_srli_epi32(_mm_add_epi32(sum, round), kMiddleShift);
        v = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(v, bias32), zero), bias16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(m + x * 4), v);
    }
}

std::size_t downRowVectors(const std::uint16_t* const* rows, const std::int32_t* weights, std::size_t taps,
                           std::size_t columns, std::uint32_t* out) {
    const std::size_t groups = columns / 4;
    const __m128i round = _mm_set1_epi32(1 << (kFinalShift - 1));
    for (std::size_t g = 0; g < groups; ++g) {
        __m128i s[4] = {round, round, round, round};
        for (std::size_t k = 0; k < taps; ++k) {
            const __m128i w = _mm_set1_epi16(static_cast<short>(weights[k]));
            for (int h = 0; h < 2; ++h) {
                const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + g * 16 + h * 8));
                // The full 32-bit products of 16-bit unsigned values.
                const __m128i lo = _mm_mullo_epi16(m, w), hi = _mm_mulhi_epu16(m, w);
                s[h * 2] = _mm_add_epi32(s[h * 2], _mm_unpacklo_epi16(lo, hi));
                s[h * 2 + 1] = _mm_add_epi32(s[h * 2 + 1], _mm_unpackhi_epi16(lo, hi));
            }
        }
        for (__m128i& v : s) v = _mm_srli_epi32(v, kFinalShift);
        // Saturating packs: at most 255 each, as the plain loop's min() keeps them.
        __m128i px = _mm_packus_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3]));
        // No colour brighter than its coverage: each channel at most the pixel's alpha.
        __m128i alpha = _mm_srli_epi32(px, 24);
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g * 4), _mm_min_epu8(px, alpha));
    }
    return groups * 4;
}

}  // namespace canvas::scaling
#endif
