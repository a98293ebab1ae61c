#include "outliers.h"

#include <algorithm>
#include <cmath>

namespace tessaline::faces {

outliers find_outliers(const std::vector<vector_2d>& xy, double median_x, double median_y) {
    outliers o;
    double reach[outliers::most] = {}; // of at[], farthest first
    auto distance = [&](const vector_2d& v) {
        return std::fmax(std::fabs(v.x - median_x), std::fabs(v.y - median_y));
    };
    auto at_outlier = [&](const vector_2d& v) {
        return std::find(o.at, o.at + o.count, v) != o.at + o.count;
    };
    for (const vector_2d& v : xy) {
        const double d = distance(v);
        if (o.count == outliers::most && !(d > reach[o.count - 1])) continue;
        if (at_outlier(v)) continue;
        int k = std::min(o.count, outliers::most - 1);
        for (; k > 0 && reach[k - 1] < d; --k) {
            reach[k] = reach[k - 1];
            o.at[k] = o.at[k - 1];
        }
        reach[k] = d;
        o.at[k] = v;
        o.count = std::min(o.count + 1, outliers::most);
    }
    // A point nearer than the nearest outlier is at none of their places.
    const double nearest = o.count > 0 ? reach[o.count - 1] : INFINITY;
    for (const vector_2d& v : xy) {
        if (!(distance(v) < nearest) && at_outlier(v)) continue;
        o.core[0] = std::min(o.core[0], v.x);
        o.core[1] = std::max(o.core[1], v.x);
        o.core[2] = std::min(o.core[2], v.y);
        o.core[3] = std::max(o.core[3], v.y);
    }
    return o;
}

bool sees_all_as_one(const outliers& o, const vector_2d& a, double dx, double dy) {
    // An offset s - a rounds monotonically in s, so the box's edges rounding
    // to (dx, dy) take every point between them along. A side product is
    // then dx * dy - dy * dx, exactly zero (no contraction into fused
    // multiply-adds, see the build flags), or zero times something for s = a.
    auto offset = [](float s, float from) { return static_cast<double>(s) - from; };
    if (!(o.core[0] <= o.core[1]) || offset(o.core[0], a.x) != dx || offset(o.core[1], a.x) != dx ||
        offset(o.core[2], a.y) != dy || offset(o.core[3], a.y) != dy)
        return false;
    for (int k = 0; k < o.count; ++k) {
        const vector_2d& s = o.at[k];
        if (s == a) continue;
        if (offset(s.x, a.x) != dx || offset(s.y, a.y) != dy) return false;
    }
    return true;
}

} // namespace tessaline::faces
