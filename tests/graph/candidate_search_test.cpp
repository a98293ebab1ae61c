// The candidate search against a scan of every point with the crossing test
// written out, and the helper's plans against the search: a plan either
// decides as the search does or says it falls short.
#include "built_mesh.h"
#include "graph/candidate_search.h"
#include "graph/edge_plan.h"
#include "graph/face_geometry.h"
#include "graph/face_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace tessaline;
using namespace tessaline::faces;
using namespace tessaline::faces::testing;

namespace {

// Small sets for the scan of every point; a crowded cluster with far points
// has cells searched through their trees and long faces walling edges in.
std::vector<gl_points_> search_sets(std::int32_t n) {
    gl_points_ crowded = seeded::make_points(seeded::spread::gaussian, n, 9);
    for (auto& p : crowded)
        p = {p.x * 1e-3f, p.y * 1e-3f, 0};
    crowded.push_back({3, 3, 0});
    crowded.push_back({-3, 2, 0});
    crowded.push_back({0, -3, 0});
    for (int k = 0; k < 100; ++k) // points at one place
        crowded.push_back({0.0005f, 0.0005f, 0});
    // Two thin arms crossing, as heavy tails make them: bands wide along an
    // arm and narrow across it, so cells far longer one way than the other.
    gl_points_ cross = seeded::make_points(seeded::spread::uniform, n, 7);
    for (size_t k = 0; k < cross.size(); ++k)
        cross[k] = k % 2 ? gl_point{cross[k].x, cross[k].y * 1e-4f, 0}
                         : gl_point{cross[k].x * 1e-4f, cross[k].y, 0};
    // The arms come last.
    return {seeded::make_points(seeded::spread::uniform, n, 4),
            seeded::make_points(seeded::spread::thin_ring, n, 5),
            seeded::make_points(seeded::spread::clustered, n, 6), crowded, cross};
}

// A front grown part of the way: the first share of the full mesh's faces,
// every stride-th of them.
struct partial_front {
    built_mesh mesh;
    size_t count;
    std::unique_ptr<face_index> index;
};

partial_front grown_part(const gl_points_& pts, double share, size_t stride) {
    partial_front f{mesh_of(pts), 0, nullptr};
    f.mesh.faces =
        thinned(f.mesh.faces, static_cast<size_t>(static_cast<double>(f.mesh.faces.size()) * share),
                stride);
    f.count = f.mesh.faces.size();
    f.index = std::make_unique<face_index>(*f.mesh.grid, f.mesh.faces,
                                           static_cast<std::int32_t>(pts.size()));
    for (size_t t = 0; t < f.count; ++t)
        f.index->add(static_cast<std::int32_t>(t));
    return f;
}

} // namespace

TEST(CandidateSearch, FindsTheNearestFreePointOnTheOuterSide) {
    for (const gl_points_& pts : search_sets(500)) {
        for (auto [share, stride] : {std::pair{0.1, 1}, std::pair{0.5, 1}, std::pair{0.5, 3}}) {
            partial_front f = grown_part(pts, share, static_cast<size_t>(stride));
            const point_grid& g = *f.mesh.grid;
            candidate_search search(g, *f.index);
            int found = 0;
            // The open edges of the faces built so far, as the builder asks.
            for (size_t t = 0; t < f.count; t += 3)
                for (int j = 0; j < 3; ++j) {
                    const std::int32_t from = f.mesh.faces[t].corner[j];
                    const std::int32_t to = f.mesh.faces[t].corner[(j + 1) % 3];
                    const edge_frame e = g.frame(from, to);
                    std::vector<std::pair<double, std::int32_t>> outer;
                    for (std::int32_t r = 0; r < static_cast<std::int32_t>(g.xy.size()); ++r) {
                        if (!(cross_from(e.p, e.q, g.xy[r]) > 0)) continue;
                        const double dx = g.xy[r].x - e.mx, dy = g.xy[r].y - e.my;
                        outer.push_back({std::sqrt(dx * dx + dy * dy), r});
                    }
                    std::sort(outer.begin(), outer.end());
                    double nearest = INFINITY;
                    for (const auto& [d, r] : outer)
                        if (literal_free(g.xy, f.mesh.faces, f.count, e.p, g.xy[r]) &&
                            literal_free(g.xy, f.mesh.faces, f.count, e.q, g.xy[r])) {
                            nearest = d;
                            break;
                        }
                    const std::int32_t k = search.find(from, to);
                    search.next_edge();
                    if (std::isinf(nearest)) {
                        ASSERT_EQ(k, -1) << "face " << t << " edge " << j;
                        continue;
                    }
                    ASSERT_GE(k, 0) << "face " << t << " edge " << j;
                    ++found;
                    const double dx = g.xy[k].x - e.mx, dy = g.xy[k].y - e.my;
                    ASSERT_EQ(std::sqrt(dx * dx + dy * dy), nearest)
                        << "face " << t << " edge " << j;
                }
            EXPECT_GT(found, 0);
        }
    }
}

// In one tree a plan searches up from the leaves of the edge's ends. Its
// first round must still hold the nearest points on the edge's outer side,
// nearest first and by rank among equals, as a scan of every point has them.
TEST(CandidateSearch, PlansInOneTreeHoldTheNearestOuterPoints) {
    const gl_points_ pts = seeded::make_points(seeded::spread::heavy_tails, 4000, 8);
    const built_mesh m = mesh_of(pts);
    const point_grid& g = *m.grid;
    ASSERT_TRUE(g.one_tree);
    const auto n = static_cast<std::int32_t>(g.xy.size());
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> any(0, n - 1);
    for (int e = 0; e < 3000; ++e) {
        const std::int32_t from = any(rng);
        // Mostly short edges, as the builder's are: a near point by rank.
        const std::int32_t to = e % 2 ? any(rng) : std::min(n - 1, from + 1 + e % 7);
        if (g.xy[from] == g.xy[to]) continue;
        const edge_frame edge = g.frame(from, to);
        std::vector<std::pair<double, std::int32_t>> outer;
        for (std::int32_t rank = 0; rank < n; ++rank) {
            const double cx = g.xy[rank].x, cy = g.xy[rank].y;
            if (!(edge.ax * (cy - edge.p.y) - edge.ay * (cx - edge.p.x) > 0)) continue;
            const double dx = cx - edge.mx, dy = cy - edge.my;
            outer.push_back({std::sqrt(dx * dx + dy * dy), rank});
        }
        std::sort(outer.begin(), outer.end());
        edge_plan plan;
        plan_edge(g, from, to, plan);
        ASSERT_TRUE(plan.usable);
        ASSERT_GE(plan.round_count, 1);
        const auto kept = std::min<std::size_t>(outer.size(), planned_per_round);
        ASSERT_EQ(plan.rounds[0].end, static_cast<std::int32_t>(kept)) << "edge " << e;
        for (std::size_t k = 0; k < kept; ++k) {
            ASSERT_EQ(plan.candidates[k].index, outer[k].second) << "edge " << e << " #" << k;
            ASSERT_EQ(plan.candidates[k].distance, outer[k].first) << "edge " << e << " #" << k;
        }
        if (outer.size() > kept) {
            ASSERT_EQ(plan.rounds[0].cap, outer[kept].first) << "edge " << e;
        }
    }
}

// Replays the builder: before each face is indexed, the edge it was built on
// (from its second or third corner to its first) must find its remaining
// corner, and a plan of either edge must decide as the search or fall short.
TEST(CandidateSearch, ReplaysTheBuilderAndPlansAgree) {
    const std::vector<gl_points_> sets = search_sets(4000);
    for (const gl_points_& pts : sets) {
        const built_mesh m = mesh_of(pts);
        const point_grid& g = *m.grid;
        face_index index(g, m.faces, static_cast<std::int32_t>(pts.size()));
        candidate_search search(g, index);
        int decided = 0, edges = 0;
        index.add(0);
        for (size_t t = 1; t < m.faces.size(); ++t) {
            const std::int32_t* c = m.faces[t].corner;
            bool rebuilt = false;
            for (int j = 1; j <= 2; ++j, ++edges) {
                const std::int32_t from = c[j], to = c[0];
                const std::int32_t alone = search.find(from, to);
                search.next_edge();
                rebuilt |= alone == c[3 - j];
                edge_plan plan;
                plan_edge(g, from, to, plan);
                ASSERT_TRUE(plan.usable);
                // As the builder goes on: a plan that falls short leaves its
                // tested points to the search.
                std::int32_t k = search.from_plan(from, to, plan);
                decided += k != -2;
                if (k == -2) k = search.find(from, to);
                search.next_edge();
                ASSERT_EQ(k, alone) << "face " << t << " edge " << j;
            }
            ASSERT_TRUE(rebuilt) << "face " << t;
            index.add(static_cast<std::int32_t>(t));
        }
        // Along thin arms most edges look out from behind walls of faces,
        // past the few candidates a plan holds.
        if (&pts != &sets.back()) {
            EXPECT_GT(decided, edges / 2);
        }
    }
}
