// Plane tests the face builder's units share (side of a point, segment against
// triangle and rectangle, clamped cell index); inline for the inner loops.
#pragma once

#include "declaration.h"
#include "face_tolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessaline::faces {

// (q - p) x (c - p) in double: positive when c lies left of p -> q.
template <class A, class B, class C> double cross_from(const A& p, const B& q, const C& c) {
    return (static_cast<double>(q.x) - p.x) * (static_cast<double>(c.y) - p.y) -
           (static_cast<double>(q.y) - p.y) * (static_cast<double>(c.x) - p.x);
}

// Margin of a filter on coordinates a..d: the rounding of their differences
// and products scales with their magnitudes, so a far point widens only the
// filters that reach it, not every filter over the extent.
inline double magnitude_margin(double a, double b, double c, double d) {
    return face_tolerance::filter_margin *
           (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
}

// Margins of a walk along s -> e (face_tolerances.h): `start` at s, growing
// to start + growth at e; length is |e - s| in the 1-norm.
struct walk_margin {
    double start, growth, length;
};
inline walk_margin walk_margin_of(const vector_2d& s, const vector_2d& e) {
    const double length =
        std::fabs(static_cast<double>(e.x) - s.x) + std::fabs(static_cast<double>(e.y) - s.y);
    return {magnitude_margin(s.x, s.y, 0, 0), face_tolerance::filter_margin * length, length};
}

// Whether s's offset from a rounds to s itself: a is lost against s. Offsets
// round symmetrically, so then a's offset from s rounds to -s, and an edge
// s -> a runs, as computed, from s to the origin. Against a segment from any
// point lost against s, that edge's crossing numerator is
// (-sx)(sy) - (-sy)(sx), exactly zero.
inline bool lost_against(const vector_2d& a, const vector_2d& s) {
    return static_cast<double>(s.x) - a.x == s.x && static_cast<double>(s.y) - a.y == s.y;
}

// Bucket or cell index of a coordinate, clamped to 0 .. n - 1 (also for an
// undefined quotient from a degenerate extent).
inline std::int32_t clamped_index(double offset, double size, std::int32_t n) {
    const double q = std::floor(offset / size);
    if (!(q >= 0)) return 0;
    if (!(q < n)) return n - 1;
    return static_cast<std::int32_t>(q);
}

// Whether the segment a -> a + d properly crosses an edge of the triangle
// with the given corners: both crossing parameters in (0, crossing_t_max),
// computed as the literal builder computes them. An edge whose ends lie
// clearly on one side of the segment's line is passed over without dividing:
// "clearly" is past the rounding of the side products, which scales with |d|
// and the ends' distances from a (not with the extent, so that a far point
// does not make every edge near a speck of data look borderline).
inline bool segment_crosses_triangle(const vector_2d* xy, const std::int32_t* corner,
                                     const vector_2d& a, double d1x, double d1y) {
    // Side of each corner against the segment's line; it is also the
    // numerator of the crossing parameter along the edge starting there.
    double side[3], reach[3];
    const double rounding = face_tolerance::side_rounding * (std::fabs(d1x) + std::fabs(d1y));
    for (int k = 0; k < 3; ++k) {
        const vector_2d& s = xy[corner[k]];
        const double wx = static_cast<double>(s.x) - a.x, wy = static_cast<double>(s.y) - a.y;
        side[k] = d1x * wy - d1y * wx;
        reach[k] = std::fabs(wx) + std::fabs(wy);
    }
    for (int j = 0; j < 3; ++j) {
        const int k = j == 2 ? 0 : j + 1;
        const double num_u = side[j];
        const double tol = rounding * (reach[j] + reach[k]);
        if (num_u == 0 || (num_u > tol && side[k] > tol) || (num_u < -tol && side[k] < -tol))
            continue;
        const vector_2d& s = xy[corner[j]];
        const vector_2d& e = xy[corner[k]];
        const double d2x = static_cast<double>(e.x) - s.x, d2y = static_cast<double>(e.y) - s.y;
        const double wx = static_cast<double>(s.x) - a.x, wy = static_cast<double>(s.y) - a.y;
        const double den = d2x * d1y - d2y * d1x;
        if (den == 0) continue;
        const double num_t = d2x * wy - d2y * wx;
        // Both parameters must be positive; the signs decide that without
        // dividing.
        if (std::signbit(num_t) != std::signbit(den) || std::signbit(num_u) != std::signbit(den) ||
            num_t == 0)
            continue;
        const double t_ab = num_t / den;
        const double u = num_u / den;
        constexpr double t_max = face_tolerance::crossing_t_max;
        if (t_ab > 0 && t_ab < t_max && u > 0 && u < t_max) return true;
    }
    return false;
}

// The edge S -> E as A sees it: what box_crosses tests every box against.
struct edge_from_point {
    double ax, ay;         // A
    double wx, wy, vx, vy; // S - A, E - A
    double d2x, d2y;       // E - S
    double sign;           // of t's numerator, which does not depend on C
    double t;              // its size
    double size;           // |E - S|_1 + |S - A|_1, for the rounding of the slack
};

inline edge_from_point edge_seen_from(const vector_2d& a, const vector_2d& s, const vector_2d& e) {
    edge_from_point f;
    f.ax = a.x;
    f.ay = a.y;
    f.wx = static_cast<double>(s.x) - f.ax;
    f.wy = static_cast<double>(s.y) - f.ay;
    f.vx = static_cast<double>(e.x) - f.ax;
    f.vy = static_cast<double>(e.y) - f.ay;
    f.d2x = static_cast<double>(e.x) - s.x;
    f.d2y = static_cast<double>(e.y) - s.y;
    const double num_t = f.d2x * f.wy - f.d2y * f.wx;
    // With num_t's sign taken out (negation is exact), the denominator and
    // u's numerator must be positive and E on the far side of A -> C.
    f.sign = num_t > 0 ? 1 : -1;
    f.t = num_t == 0 ? 0 : std::fabs(num_t);
    f.size = (std::fabs(f.d2x) + std::fabs(f.d2y)) + (std::fabs(f.wx) + std::fabs(f.wy));
    return f;
}

// Whether the crossing test finds A -> C properly crossing the edge S -> E for
// every point C within the bounds b (min x, max x, min y, max y).
//
// Each value the test computes from C (the denominator, and the sides of S
// and E) is a difference of rounded products of C - A, monotone in each
// coordinate: its range over the box is its range over the corners, so
// their signs, and t (whose numerator does not depend on C), are checked
// there without a margin, however small they are against the coordinates.
// u's numerator and denominator vary together: u stays below its bound where
// their extremes show it, or where t_max * den - num_u, linear in C, clears
// its rounding at the corners.
inline bool box_crosses(const float* b, const edge_from_point& f) {
    if (f.t == 0) return false;
    constexpr double t_max = face_tolerance::crossing_t_max;
    double den_lo = INFINITY, den_hi = 0, u_lo = INFINITY, u_hi = 0, slack = INFINITY, reach = 0;
    for (double cx : {static_cast<double>(b[0]), static_cast<double>(b[1])})
        for (double cy : {static_cast<double>(b[2]), static_cast<double>(b[3])}) {
            const double d1x = cx - f.ax, d1y = cy - f.ay;
            const double den = f.sign * (f.d2x * d1y - f.d2y * d1x);
            const double num_u = f.sign * (d1x * f.wy - d1y * f.wx);
            const double side_e = f.sign * (d1x * f.vy - d1y * f.vx);
            if (!(den > 0 && num_u > 0 && side_e <= 0)) return false;
            den_lo = std::min(den_lo, den);
            den_hi = std::max(den_hi, den);
            u_lo = std::min(u_lo, num_u);
            u_hi = std::max(u_hi, num_u);
            slack = std::min(slack, t_max * den - num_u);
            reach = std::max(reach, std::fabs(d1x) + std::fabs(d1y));
        }
    // Division rounds monotonically in each operand.
    if (!(f.t / den_hi > 0 && f.t / den_lo < t_max && u_lo / den_hi > 0)) return false;
    if (u_hi / den_lo < t_max) return true;
    return slack > face_tolerance::filter_margin * f.size * reach;
}

// The same for one box.
inline bool box_crosses_edge(const float* b, const vector_2d& a, const vector_2d& s,
                             const vector_2d& e) {
    return box_crosses(b, edge_seen_from(a, s, e));
}

// Whether the segment a -> b may pass through the rectangle x0..x1 x y0..y1
// (already widened by the caller's margin): their bounds overlap and the
// segment's line passes between the rectangle's corners, to within the
// rounding of the side products.
inline bool segment_meets_rect(double ax, double ay, double bx, double by, double x0, double x1,
                               double y0, double y1) {
    if (std::fmax(ax, bx) < x0 || std::fmin(ax, bx) > x1 || std::fmax(ay, by) < y0 ||
        std::fmin(ay, by) > y1)
        return false;
    const double dx = bx - ax, dy = by - ay;
    const double tol =
        face_tolerance::filter_margin * (std::fabs(dx) + std::fabs(dy)) * (x1 - x0 + y1 - y0);
    int above = 0, below = 0;
    for (double cx : {x0, x1})
        for (double cy : {y0, y1}) {
            const double side = dx * (cy - ay) - dy * (cx - ax);
            above += side > -tol;
            below += side < tol;
        }
    return above > 0 && below > 0;
}

} // namespace tessaline::faces
