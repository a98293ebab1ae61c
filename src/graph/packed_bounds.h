// Face bounds in a bucket as 16-bit steps of its rectangle, four to a word,
// tested many at once without branches; inline for the crossing query.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline::faces {

// A coordinate in steps of a bucket, rounded down or up and clamped to
// 0 .. 65535. Both are monotone in the coordinate, so bounds that overlap
// still overlap in steps.
inline std::uint16_t steps_below(double v, double origin, double scale) {
    const double q = (v - origin) * scale;
    if (!(q > 0)) return 0;
    if (!(q < 65535)) return 65535;
    return static_cast<std::uint16_t>(q);
}
inline std::uint16_t steps_above(double v, double origin, double scale) {
    const double q = (v - origin) * scale;
    if (!(q > 0)) return 0;
    if (!(q < 65535)) return 65535;
    const auto t = static_cast<std::uint16_t>(q);
    return static_cast<std::uint16_t>(t + (t < q));
}

// Bounds in steps as four 16-bit lanes: x0, 65535 - x1, y0, 65535 - y1, each
// with its top bit flipped so that signed compares order them as unsigned.
// Bounds B meet a query Q when no lane of B exceeds the same lane of
// pack_steps(Q.x1, Q.x0, Q.y1, Q.y0).
inline std::uint64_t pack_steps(std::uint16_t x0, std::uint16_t x1, std::uint16_t y0,
                                std::uint16_t y1) {
    auto lane = [](unsigned v, int k) {
        return static_cast<std::uint64_t>((v ^ 0x8000u) & 0xFFFFu) << (16 * k);
    };
    return lane(x0, 0) | lane(65535u - x1, 1) | lane(y0, 2) | lane(65535u - y1, 3);
}

// The limit a query box x0..x1 x y0..y1 packs to in a bucket with the given
// origin and steps per unit: pack_steps(steps_above(x1), steps_below(x0),
// steps_above(y1), steps_below(y0)), the same values, two coordinates at a
// time: a crossing query computes one per segment for every bucket it reads.
inline std::uint64_t query_limit(double x0, double x1, double y0, double y1, double origin_x,
                                 double origin_y, double scale_x, double scale_y) {
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128d origin = _mm_set_pd(origin_y, origin_x), scale = _mm_set_pd(scale_y, scale_x);
    // Clamped first: a NaN takes the zero (maxpd returns its second operand
    // then), as the scalar steps do.
    auto clamped = [&](double x, double y) {
        const __m128d q = _mm_mul_pd(_mm_sub_pd(_mm_set_pd(y, x), origin), scale);
        return _mm_min_pd(_mm_max_pd(q, _mm_setzero_pd()), _mm_set1_pd(65535));
    };
    const __m128d high = clamped(x1, y1), low = clamped(x0, y0);
    // Truncated, and the high ends rounded up where that dropped a fraction:
    // the mask of -1s taken from two 64-bit lanes to two 32-bit ones.
    const __m128i high_steps = _mm_cvttpd_epi32(high);
    const __m128i fraction = _mm_shuffle_epi32(
        _mm_castpd_si128(_mm_cmplt_pd(_mm_cvtepi32_pd(high_steps), high)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i up = _mm_sub_epi32(high_steps, fraction);
    const __m128i down = _mm_cvttpd_epi32(low);
    // Lanes as pack_steps lays them: v ^ 0x8000 is v - 32768 and
    // (65535 - v) ^ 0x8000 is 32767 - v, both within a signed 16-bit lane,
    // so that the saturating pack keeps them whole.
    const __m128i lanes = _mm_unpacklo_epi32(_mm_sub_epi32(up, _mm_set1_epi32(32768)),
                                             _mm_sub_epi32(_mm_set1_epi32(32767), down));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packs_epi32(lanes, lanes)));
#else
    return pack_steps(steps_above(x1, origin_x, scale_x), steps_below(x0, origin_x, scale_x),
                      steps_above(y1, origin_y, scale_y), steps_below(y0, origin_y, scale_y));
#endif
}

// The bounds holding both packed bounds: each lane's least.
inline std::uint64_t union_steps(std::uint64_t a, std::uint64_t b) {
    std::uint64_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const auto la = static_cast<std::int16_t>(a >> (16 * k));
        const auto lb = static_cast<std::int16_t>(b >> (16 * k));
        out |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(std::min(la, lb))) << (16 * k);
    }
    return out;
}

// Bit k of meets[s] tells whether bounds[k] meets the query packed in
// limit[s], for k < count <= 64; bounds holds count rounded up to 8 words.
inline void meeting(const std::uint64_t* bounds, int count, const std::uint64_t limit[2],
                    std::uint64_t meets[2]) {
    meets[0] = meets[1] = 0;
#if defined(__SSE2__)
    const __m128i l0 = _mm_set1_epi64x(static_cast<long long>(limit[0]));
    const __m128i l1 = _mm_set1_epi64x(static_cast<long long>(limit[1]));
    const __m128i zero = _mm_setzero_si128();
    auto load = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bounds + k));
    };
    // Eight boxes at a time: a lane that exceeds the limit leaves a non-zero
    // byte in its box's four, and a box meets the query where all four are zero.
    auto eight = [&](const __m128i e[4], __m128i l) {
        const __m128i low = _mm_packs_epi16(_mm_cmpgt_epi16(e[0], l), _mm_cmpgt_epi16(e[1], l));
        const __m128i high = _mm_packs_epi16(_mm_cmpgt_epi16(e[2], l), _mm_cmpgt_epi16(e[3], l));
        const __m128i free =
            _mm_packs_epi32(_mm_cmpeq_epi32(low, zero), _mm_cmpeq_epi32(high, zero));
        return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(free, zero)));
    };
    for (int k = 0; k < count; k += 8) {
        const __m128i e[4] = {load(k), load(k + 2), load(k + 4), load(k + 6)};
        meets[0] |= eight(e, l0) << k;
        meets[1] |= eight(e, l1) << k;
    }
#else
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < 2; ++s) {
            bool meets_all = true;
            for (int lane = 0; lane < 4; ++lane)
                meets_all &= static_cast<std::int16_t>(bounds[k] >> (16 * lane)) <=
                             static_cast<std::int16_t>(limit[s] >> (16 * lane));
            meets[s] |= static_cast<std::uint64_t>(meets_all) << k;
        }
#endif
    if (count < 64) {
        const std::uint64_t valid = (std::uint64_t{1} << count) - 1;
        meets[0] &= valid;
        meets[1] &= valid;
    }
}

} // namespace tessaline::faces
