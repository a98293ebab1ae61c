// The face index and the plane tests it is made of, against checking every
// built triangle: the crossing of a segment and a triangle, of a segment and
// a rectangle, the index's crossing query while it fills and splits, and the
// boxes it reports blocked whole.
#include "built_mesh.h"
#include "graph/face_geometry.h"
#include "graph/face_index.h"
#include "graph/outliers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

using namespace tessaline;
using namespace tessaline::faces;
using namespace tessaline::faces::testing;

namespace {

// Five points of one case: a triangle (0, 1, 2) and a segment 3 -> 4.
using five_points = std::vector<vector_2d>;

// Near-degenerate cases: the segment's end on or next to an edge, or along
// an edge's line.
void make_near_degenerate(five_points& xy, int kind, float s, float tiny_x, float tiny_y) {
    if (kind == 1 || kind == 2) {
        xy[4] = {xy[0].x + s * (xy[1].x - xy[0].x), xy[0].y + s * (xy[1].y - xy[0].y)};
        if (kind == 2) xy[4] = {xy[4].x + tiny_x, xy[4].y + tiny_y};
    } else if (kind == 3) {
        xy[4] = {2 * xy[1].x - xy[0].x, 2 * xy[1].y - xy[0].y};
    }
}

} // namespace

// Cases at one scale, and cases where the points' magnitudes differ by many
// decades: a speck of points with one corner far off, and coordinates spread
// over fifty decades. The quick side test must never decide otherwise than
// the literal one.
TEST(FaceGeometry, SegmentAgainstTriangleAsTheLiteralTest) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-1, 1), tiny(-1e-6f, 1e-6f), decade(-50, 0);
    std::uniform_int_distribution<int> pick(0, 5);
    auto spread = [&] { return (u(rng) < 0 ? -1.0f : 1.0f) * std::pow(10.0f, decade(rng)); };
    enum class layout { unit, speck_and_far_corner, decades };
    const std::pair<layout, const char*> layouts[] = {
        {layout::unit, "unit"},
        {layout::speck_and_far_corner, "speck and far corner"},
        {layout::decades, "decades"}};
    for (const auto& [kind, name] : layouts) {
        const bool speck = kind == layout::speck_and_far_corner;
        int crossings = 0;
        for (int k = 0; k < 200000; ++k) {
            five_points xy(5);
            for (auto& v : xy)
                v = kind == layout::unit      ? vector_2d{u(rng), u(rng)}
                    : kind == layout::decades ? vector_2d{spread(), spread()}
                                              : vector_2d{u(rng) * 1e-20f, u(rng) * 1e-20f};
            if (speck) xy[k % 5] = {1, u(rng)};
            const float scale = speck ? 1e-20f : 1;
            make_near_degenerate(xy, pick(rng), (u(rng) + 1) / 2, tiny(rng) * scale,
                                 tiny(rng) * scale);
            const std::int32_t corner[3] = {0, 1, 2};
            const vector_2d& a = xy[3];
            const vector_2d& c = xy[4];
            const double dx = static_cast<double>(c.x) - a.x, dy = static_cast<double>(c.y) - a.y;
            bool expected = false;
            for (int j = 0; j < 3; ++j)
                expected |= literal_crossing(a, c, xy[j], xy[(j + 1) % 3]);
            crossings += expected;
            ASSERT_EQ(segment_crosses_triangle(xy.data(), corner, a, dx, dy), expected)
                << name << " case " << k;
        }
        EXPECT_GT(crossings, 5000) << name;
    }
}

// A box crossing holds for every point in the box, at one scale and where
// the points lie on the axes over forty decades: there the crossings that
// block a run of axis points sit far inside any margin relative to the
// coordinates, and the box test must still find them.
TEST(FaceGeometry, BoxCrossingHoldsForEveryPointInTheBox) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> u(-1, 1), f(0, 1), decade(-40, 0);
    std::uniform_int_distribution<int> pick(0, 2);
    auto spread = [&] { return (u(rng) < 0 ? -1.0f : 1.0f) * std::pow(10.0f, decade(rng)); };
    // On the x axis, on the y axis, or at the origin.
    auto on_axes = [&] {
        const int axis = pick(rng);
        return axis == 0   ? vector_2d{spread(), 0}
               : axis == 1 ? vector_2d{0, spread()}
                           : vector_2d{};
    };
    for (const bool axes : {false, true}) {
        int whole = 0;
        for (int k = 0; k < 300000; ++k) {
            vector_2d a, s, e;
            float b[4];
            if (!axes) {
                a = {u(rng), u(rng)};
                s = {u(rng), u(rng)};
                e = {u(rng), u(rng)};
                const float x = u(rng), y = u(rng), w = 0.2f * f(rng), h = 0.2f * f(rng);
                b[0] = x;
                b[1] = x + w;
                b[2] = y;
                b[3] = y + h;
            } else {
                a = on_axes();
                s = on_axes();
                e = k % 3 == 0 ? vector_2d{spread(), spread()} : on_axes();
                // A run of points on one half axis.
                const float lo = std::fabs(spread()), hi = lo * std::pow(10.0f, 4 * f(rng));
                const float sign = u(rng) < 0 ? -1.0f : 1.0f;
                const bool upright = k % 2 == 0;
                b[0] = b[1] = b[2] = b[3] = 0;
                (upright ? b[2] : b[0]) = sign > 0 ? lo : -hi;
                (upright ? b[3] : b[1]) = sign > 0 ? hi : -lo;
            }
            if (!box_crosses_edge(b, a, s, e)) continue;
            ++whole;
            // The corners, points along the box's edges and inside it.
            for (int m = 0; m < 24; ++m) {
                const float fx = m < 4 ? static_cast<float>(m & 1) : f(rng);
                const float fy = m < 4 ? static_cast<float>(m >> 1) : m % 3 == 0 ? 0.0f : f(rng);
                const vector_2d c{std::clamp(b[0] + fx * (b[1] - b[0]), b[0], b[1]),
                                  std::clamp(b[2] + fy * (b[3] - b[2]), b[2], b[3])};
                ASSERT_TRUE(literal_crossing(a, c, s, e))
                    << (axes ? "axes" : "unit") << " case " << k;
            }
        }
        EXPECT_GT(whole, 2000) << (axes ? "axes" : "unit");
    }
    // A run up the y axis, seen from the x axis past an edge that leans over
    // it: u's numerator is some 1e-20 of the margin a relative test needs.
    const float run[4] = {0, 0, 1e-35f, 1e-30f};
    EXPECT_TRUE(box_crosses_edge(run, {1e-3f, 0}, {2e-4f, 0}, {0, 1e-25f}));
    EXPECT_FALSE(box_crosses_edge(run, {1e-3f, 0}, {0, 1e-25f}, {2e-4f, 0})); // u near 1
}

TEST(FaceGeometry, SegmentMeetsEveryRectangleItPasses) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(-1, 1), size(0, 0.3), s(0, 1);
    for (int k = 0; k < 20000; ++k) {
        const double ax = u(rng), ay = u(rng);
        // Long, short, level and upright segments.
        const double bx = k % 4 == 1 ? ax : u(rng), by = k % 4 == 2 ? ay : u(rng);
        const double x0 = u(rng), y0 = u(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
        bool passes = false;
        for (int step = 0; step <= 400 && !passes; ++step) {
            const double f = step / 400.0, x = ax + f * (bx - ax), y = ay + f * (by - ay);
            passes = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        }
        if (passes) {
            ASSERT_TRUE(segment_meets_rect(ax, ay, bx, by, x0, x1, y0, y1)) << k;
        }
        // Bounds apart: never.
        if (std::fmax(ax, bx) < x0 || std::fmin(ax, bx) > x1) {
            ASSERT_FALSE(segment_meets_rect(ax, ay, bx, by, x0, x1, y0, y1)) << k;
        }
    }
}

namespace {

// Half the points on the y axis but for 1e-30, half within 1e-3 of it: faces
// reach across the bands of the tiny offsets, with margins wider than those
// bands.
gl_points_ beside_the_y_axis(std::int32_t n, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1, 1);
    gl_points_ flat;
    for (std::int32_t k = 0; k < n; ++k)
        flat.push_back({u(rng) * (k % 2 ? 1e-30f : 1e-3f), u(rng), 0});
    return flat;
}

// Sets whose meshes fill buckets evenly, crowd them, stretch a fan of long
// faces over the extent, or run faces along many bands.
std::vector<gl_points_> index_sets() {
    std::vector<gl_points_> sets = {seeded::make_points(seeded::spread::uniform, 2500, 1),
                                    seeded::make_points(seeded::spread::thin_ring, 2500, 2),
                                    seeded::make_points(seeded::spread::far_point, 2500, 3)};
    // A tight cluster with a few far points: buckets split deep, and long
    // faces to the far points pass through many of their children.
    for (std::int32_t n : {300, 2500}) {
        gl_points_ crowded = seeded::make_points(seeded::spread::gaussian, n, 7);
        for (auto& p : crowded)
            p = {0.3f + p.x * 1e-3f, -0.2f + p.y * 1e-3f, 0};
        crowded[0] = {3, 3, 0};
        crowded[1] = {-3, 2, 0};
        crowded[2] = {0.5f, -2, 0};
        sets.push_back(crowded);
    }
    // A speck at 1e-20 and far points at 1: segments from a far point see
    // the whole speck as one point, edges from one run, as computed, to the
    // origin; a few points between see both.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    gl_points_ speck{
        {1, 1, 0},           {-1, 0.5f, 0},        {0.75f, 0, 0},   {3e-17f, -2e-17f, 0},
        {1e-14f, 5e-15f, 0}, {-2e-10f, 1e-10f, 0}, {0.3f, 0.1f, 0}, {-0.2f, 0.4f, 0},
        {0.05f, -0.3f, 0}};
    while (speck.size() < 2500)
        speck.push_back({u(rng) * 1e-20f, u(rng) * 1e-20f, 0});
    sets.push_back(speck);
    // Magnitudes over fifty decades, most of them on the axes: thin faces
    // run along an axis across many bands, and the walks' margins there
    // cover the bands near the axis.
    std::uniform_real_distribution<float> decade(-50, 0);
    auto value = [&] { return (u(rng) < 0 ? -1.0f : 1.0f) * std::pow(10.0f, decade(rng)); };
    gl_points_ decades;
    while (decades.size() < 4000)
        decades.push_back({value(), value(), 0});
    sets.push_back(decades);
    sets.push_back(beside_the_y_axis(2500, rng));
    return sets;
}

} // namespace

TEST(FaceIndex, CrossingQueryAsCheckingEveryFace) {
    for (const gl_points_& pts : index_sets())
        for (size_t stride : {1, 2, 5}) {
            built_mesh m = mesh_of(pts);
            const auto& xy = m.grid->xy;
            ASSERT_GT(m.faces.size(), 500u);
            m.faces = thinned(m.faces, m.faces.size(), stride);
            face_index index(*m.grid, m.faces, static_cast<std::int32_t>(pts.size()));
            std::int32_t first[3] = {};
            for (std::int32_t r = 0; r < static_cast<std::int32_t>(xy.size()); ++r)
                if (m.grid->ids[r] < 3) first[m.grid->ids[r]] = r;
            std::mt19937 rng(31);
            std::uniform_int_distribution<std::int32_t> any(
                0, static_cast<std::int32_t>(xy.size()) - 1);
            int blocked = 0, queries = 0;
            size_t added = 0;
            // Queries between additions, so that they meet buckets as they split.
            for (size_t until : {size_t{1}, size_t{50}, m.faces.size() / 3, m.faces.size()}) {
                for (; added < until; ++added)
                    index.add(static_cast<std::int32_t>(added));
                for (int k = 0; k < 300; ++k, ++queries) {
                    // Mostly as the search asks: an edge of a built face and
                    // a point a few ranks (so a cell or two) from its end, or
                    // one of the first three points (far off in the crowded
                    // sets); now and then anything.
                    const bool local = k % 6 != 0;
                    const front_triangle& f = m.faces[static_cast<size_t>(any(rng)) % added];
                    const std::int32_t from = local ? f.corner[k % 3] : any(rng);
                    const std::int32_t to = local ? f.corner[(k + 1) % 3] : any(rng);
                    const std::int32_t last = static_cast<std::int32_t>(xy.size()) - 1;
                    const std::int32_t near = std::clamp(from + (k % 41) - 20, 0, last);
                    const std::int32_t c_rank = !local       ? any(rng)
                                                : k % 6 == 3 ? first[k % 4 % 3]
                                                             : near;
                    const vector_2d &p = xy[from], &q = xy[to], &c = xy[c_rank];
                    const bool expected = literal_free(xy, m.faces, added, p, c) &&
                                          literal_free(xy, m.faces, added, q, c);
                    blocked += !expected;
                    ASSERT_EQ(index.segments_free(p, q, c), expected) << "query " << queries;
                    if (k % 10 == 0) index.next_edge();
                }
            }
            EXPECT_GT(blocked, queries / 10);
        }
}

TEST(FaceIndex, BoxesBlockedWholeHoldOnlyBlockedPoints) {
    for (const gl_points_& pts : index_sets()) {
        const built_mesh m = mesh_of(pts);
        const auto& xy = m.grid->xy;
        // Half the faces, so that free points remain behind them.
        const size_t count = m.faces.size() / 2;
        face_index index(*m.grid, m.faces, static_cast<std::int32_t>(pts.size()));
        for (size_t t = 0; t < count; ++t)
            index.add(static_cast<std::int32_t>(t));
        std::mt19937 rng(37);
        std::uniform_int_distribution<std::int32_t> any(0,
                                                        static_cast<std::int32_t>(xy.size()) - 1);
        std::uniform_real_distribution<float> size(0, 0.05f);
        int whole = 0;
        for (int edge = 0; edge < 200; ++edge) {
            index.next_edge();
            const vector_2d &p = xy[any(rng)], &q = xy[any(rng)];
            // Blocked candidates leave their blockers behind.
            for (int k = 0; k < 40; ++k)
                index.segments_free(p, q, xy[any(rng)]);
            for (int k = 0; k < 20; ++k) {
                const vector_2d& c = xy[any(rng)];
                const float w = size(rng) * (m.grid->max_x - m.grid->min_x);
                const float b[4] = {c.x - w, c.x + w, c.y - w, c.y + w};
                if (!index.box_blocked(b, p, q)) continue;
                ++whole;
                for (const vector_2d& v : xy) {
                    if (!(v.x >= b[0] && v.x <= b[1] && v.y >= b[2] && v.y <= b[3])) continue;
                    ASSERT_FALSE(literal_free(xy, m.faces, count, p, v) &&
                                 literal_free(xy, m.faces, count, q, v));
                }
            }
        }
        EXPECT_GT(whole, 0);
    }
}

// Seen from a point far enough out, a speck's offsets all round to one value;
// a second far point, or a point between, keeps that from holding.
TEST(Outliers, FarPointsSeeTheRestAsOne) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<vector_2d> xy;
    for (int k = 0; k < 200; ++k)
        xy.push_back({u(rng) * 1e-20f, u(rng) * 1e-20f});
    const vector_2d far{1, 1}, other{-1, 0.5f}, between{2e-10f, -1e-10f};
    auto seen_from = [](const outliers& o, const vector_2d& a, const vector_2d& c) {
        return sees_all_as_one(o, a, static_cast<double>(c.x) - a.x,
                               static_cast<double>(c.y) - a.y);
    };
    auto with = [&](std::initializer_list<vector_2d> extra) {
        std::vector<vector_2d> all = xy;
        all.insert(all.begin() + 50, extra);
        const outliers o = find_outliers(all, 0, 0);
        for (const vector_2d& v : extra)
            EXPECT_TRUE(std::any_of(o.at, o.at + o.count,
                                    [&](const vector_2d& w) { return w.x == v.x && w.y == v.y; }));
        EXPECT_LE(o.core[1] - o.core[0], 2e-20f);
        return o;
    };
    const outliers alone = with({far});
    EXPECT_TRUE(seen_from(alone, far, xy[7]));
    EXPECT_FALSE(seen_from(alone, xy[3], xy[7])); // local offsets differ
    EXPECT_FALSE(seen_from(alone, xy[3], far));
    EXPECT_FALSE(seen_from(with({far, other}), far, xy[7]));
    EXPECT_FALSE(seen_from(with({far, between}), far, xy[7]));
    // Fewer places than outliers leave no box: nothing is claimed.
    EXPECT_FALSE(seen_from(find_outliers({far, xy[0], xy[1]}, 0, 0), far, xy[0]));
}

// An edge from a far point to a speck runs, as computed, from the far point
// to the origin, and is never walked: a segment from anywhere not lost
// against the far point must still find it all along its length.
TEST(FaceIndex, AnEdgeFromAFarPointBlocksAllAlong) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> u(-1, 1), mid(0.1f, 0.9f);
    gl_points_ pts{{1, 1, 0}, {-1, 0.5f, 0}};
    while (pts.size() < 400)
        pts.push_back({u(rng) * 1e-20f, u(rng) * 1e-20f, 0});
    // Points along the middle of the far edge make fine buckets there.
    while (pts.size() < 800)
        pts.push_back({mid(rng), mid(rng), 0});
    const seeded::extent e = seeded::extent_of(pts);
    const point_grid grid(static_cast<std::int32_t>(pts.size()), pts, e.max_x, e.min_x, e.max_y,
                          e.min_y);
    std::vector<std::int32_t> rank(pts.size());
    for (size_t r = 0; r < pts.size(); ++r)
        rank[grid.ids[r]] = static_cast<std::int32_t>(r);
    // The far point, a speck point and the other far point, in both turns.
    for (const front& faces :
         {front{{{rank[0], rank[2], rank[1]}, 7, 0}}, front{{{rank[0], rank[1], rank[2]}, 7, 0}}}) {
        face_index index(grid, faces, static_cast<std::int32_t>(pts.size()));
        index.add(0);
        int blocked = 0;
        for (int k = 0; k < 2000; ++k) {
            const vector_2d p{mid(rng), mid(rng)}, c{mid(rng), mid(rng)};
            const bool expected = literal_free(grid.xy, faces, 1, p, c);
            blocked += !expected;
            ASSERT_EQ(index.segments_free(p, p, c), expected) << k;
            index.next_edge();
        }
        EXPECT_GT(blocked, 200);
    }
}

// Faces listed once per run of bands hold only that run's part of their
// bounds: a face first met there must still be tested against both
// segments whole. Edges of built faces against nearby points, as the search
// asks, over small sets whose faces reach across many bands of tiny
// offsets, with a third of the faces built.
TEST(FaceIndex, FacesAcrossBandsBlockAnywhere) {
    std::mt19937 rng(43);
    for (std::int32_t n : {60, 150, 400, 1000}) {
        const built_mesh m = mesh_of(beside_the_y_axis(n, rng));
        const auto& xy = m.grid->xy;
        const auto last = static_cast<std::int32_t>(xy.size()) - 1;
        std::uniform_int_distribution<std::int32_t> any(0, last);
        int blocked = 0, queries = 0;
        for (size_t count = 1; count <= m.faces.size(); count += 1 + m.faces.size() / 8) {
            face_index index(*m.grid, m.faces, static_cast<std::int32_t>(xy.size()));
            for (size_t t = 0; t < count; ++t)
                index.add(static_cast<std::int32_t>(t));
            for (int k = 0; k < 2000; ++k, ++queries) {
                const front_triangle& f = m.faces[static_cast<size_t>(any(rng)) % count];
                const std::int32_t from = f.corner[k % 3], to = f.corner[(k + 1) % 3];
                const vector_2d &p = xy[from], &q = xy[to];
                const std::int32_t near = k % 2 ? from : to;
                const vector_2d& c = xy[std::clamp(near + (k % 41) - 20, 0, last)];
                const bool expected = literal_free(xy, m.faces, count, p, c) &&
                                      literal_free(xy, m.faces, count, q, c);
                blocked += !expected;
                ASSERT_EQ(index.segments_free(p, q, c), expected)
                    << n << " points, " << count << " faces, query " << k;
                if (k % 8 == 0) index.next_edge();
            }
        }
        EXPECT_GT(blocked, queries / 10);
    }
}
