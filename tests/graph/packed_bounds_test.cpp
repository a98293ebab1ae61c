// Packed bounds against plain overlap of the same boxes: steps never lose an
// overlap, and the lane test agrees with comparing the steps one by one.
#include "graph/packed_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace tessaline::faces;

namespace {

struct box {
    double x0, x1, y0, y1;
};

bool overlap(const box& a, const box& b) {
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

} // namespace

TEST(PackedBounds, MeetingAgreesWithOverlapInSteps) {
    std::mt19937_64 rng(5);
    // Boxes reach past the bucket on every side, and some are points.
    std::uniform_real_distribution<double> u(-0.2, 1.2), size(0, 0.05);
    const double origin = 0, scale = 65535; // a unit bucket
    for (int count : {1, 7, 8, 9, 63, 64}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<box> boxes(static_cast<size_t>(count));
            std::vector<std::uint64_t> packed((static_cast<size_t>(count) + 7) / 8 * 8);
            for (int k = 0; k < count; ++k) {
                const double x = u(rng), y = u(rng), w = k % 5 ? size(rng) : 0;
                boxes[k] = {x, x + w, y, y + w};
                packed[k] = pack_steps(steps_below(boxes[k].x0, origin, scale),
                                       steps_above(boxes[k].x1, origin, scale),
                                       steps_below(boxes[k].y0, origin, scale),
                                       steps_above(boxes[k].y1, origin, scale));
            }
            box query[2];
            std::uint64_t limit[2];
            for (int s = 0; s < 2; ++s) {
                const double x = u(rng), y = u(rng), w = size(rng) * 4;
                query[s] = {x, x + w, y, y + w};
                limit[s] = pack_steps(steps_above(query[s].x1, origin, scale),
                                      steps_below(query[s].x0, origin, scale),
                                      steps_above(query[s].y1, origin, scale),
                                      steps_below(query[s].y0, origin, scale));
            }
            std::uint64_t meets[2];
            meeting(packed.data(), count, limit, meets);
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < count; ++k) {
                    const bool met = meets[s] >> k & 1;
                    // Steps widen a box outwards, so a real overlap always meets.
                    if (overlap(boxes[k], query[s])) {
                        EXPECT_TRUE(met) << "box " << k;
                    }
                    const auto step = [&](double v, bool up) {
                        return up ? steps_above(v, origin, scale) : steps_below(v, origin, scale);
                    };
                    const bool in_steps = step(boxes[k].x0, false) <= step(query[s].x1, true) &&
                                          step(boxes[k].x1, true) >= step(query[s].x0, false) &&
                                          step(boxes[k].y0, false) <= step(query[s].y1, true) &&
                                          step(boxes[k].y1, true) >= step(query[s].y0, false);
                    EXPECT_EQ(met, in_steps) << "box " << k << " query " << s;
                }
            if (count < 64) {
                EXPECT_EQ(meets[0] >> count, 0u); // nothing past count
                EXPECT_EQ(meets[1] >> count, 0u);
            }
        }
    }
}

// Two edges of one face may list it in one bucket with different bounds: the
// entry that holds both is their common bounding box, step for step.
TEST(PackedBounds, UnionIsTheBoxAroundBoth) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> step(0, 65535);
    for (int k = 0; k < 10000; ++k) {
        std::uint16_t a[4], b[4];
        for (int lane = 0; lane < 4; lane += 2) {
            for (std::uint16_t* v : {a, b}) {
                const auto p = static_cast<std::uint16_t>(step(rng));
                const auto q = static_cast<std::uint16_t>(step(rng));
                v[lane] = std::min(p, q);
                v[lane + 1] = std::max(p, q);
            }
        }
        const std::uint64_t both =
            union_steps(pack_steps(a[0], a[1], a[2], a[3]), pack_steps(b[0], b[1], b[2], b[3]));
        EXPECT_EQ(both, pack_steps(std::min(a[0], b[0]), std::max(a[1], b[1]), std::min(a[2], b[2]),
                                   std::max(a[3], b[3])));
    }
}

// The query's limit, two coordinates at a time, packs the very steps that
// the scalar steps give: for coordinates inside the bucket, on its edges and
// at whole steps, past it on either side, and not numbers at all.
TEST(PackedBounds, QueryLimitPacksTheScalarSteps) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> u(-0.5, 1.5);
    const double origin_x = -3, origin_y = 2, scale_x = 65535 / 4.0, scale_y = 65535 / 0.5;
    std::vector<double> xs, ys;
    for (int k = 0; k < 2000; ++k) {
        xs.push_back(origin_x + 4 * u(rng));
        ys.push_back(origin_y + 0.5 * u(rng));
    }
    for (double f : {0.0, 1.0, 0.5, 1e-300, 1 - 1e-16}) {
        xs.push_back(origin_x + 4 * f);
        ys.push_back(origin_y + 0.5 * f);
    }
    for (int step : {0, 1, 12345, 65534, 65535, 65536}) {
        xs.push_back(origin_x + step / scale_x);
        ys.push_back(origin_y + step / scale_y);
    }
    for (double v : {double{INFINITY}, -double{INFINITY}, double{NAN}, -0.0, 1e300, -1e300}) {
        xs.push_back(v);
        ys.push_back(v);
    }
    std::uniform_int_distribution<size_t> pick(0, xs.size() - 1);
    for (int k = 0; k < 20000; ++k) {
        const double x0 = xs[pick(rng)], x1 = xs[pick(rng)], y0 = ys[pick(rng)], y1 = ys[pick(rng)];
        EXPECT_EQ(query_limit(x0, x1, y0, y1, origin_x, origin_y, scale_x, scale_y),
                  pack_steps(steps_above(x1, origin_x, scale_x), steps_below(x0, origin_x, scale_x),
                             steps_above(y1, origin_y, scale_y),
                             steps_below(y0, origin_y, scale_y)))
            << x0 << " " << x1 << " " << y0 << " " << y1;
    }
}
