// The few points farthest out and a box holding all the others. Seen from a
// point far enough out, every other point's offset rounds to the same value,
// and a segment from there cannot cross a face among them (face_index).
#pragma once

#include "declaration.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tessaline::faces {

struct outliers {
    static constexpr int most = 8;
    // Min x, max x, min y, max y of every point not at an outlier; empty
    // (min above max) when there is none.
    float core[4] = {INFINITY, -INFINITY, INFINITY, -INFINITY};
    vector_2d at[most]; // distinct places
    int count = 0;
};

// The `most` places farthest (in the larger coordinate difference) from the
// median of the points, and the box of the rest.
outliers find_outliers(const std::vector<vector_2d>& xy, double median_x, double median_y);

// Whether the segment a -> a + (dx, dy), its offsets computed in double as the
// crossing test computes them, sees every point's offset from a as exactly
// (dx, dy) or zero: then every side product is exactly zero, and the
// segment properly crosses no edge between points.
bool sees_all_as_one(const outliers& o, const vector_2d& a, double dx, double dy);

} // namespace tessaline::faces
