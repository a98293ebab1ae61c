// The point grid against brute-force scans of its points: ranks and cell
// bounds, the crowded cells' trees, the hull, the region of an edge's
// candidates, clearances, and the ring order of the literal cell search.
#include "graph/cells.h"
#include "graph/face_geometry.h"
#include "graph/point_grid.h"
#include "seeded_point_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>

using namespace tessaline;
using namespace tessaline::faces;

namespace {

// Sets with crowded cells (a cluster with far points) and without.
std::vector<gl_points_> sample_sets() {
    std::vector<gl_points_> sets;
    // Each of five spreads at 5, 300 and 4000 points is seeded with 17 + n, so n = 300 uses seed
    // 317. That gives fifteen sets before the crowded one.
    for (auto s : {seeded::spread::uniform, seeded::spread::clustered, seeded::spread::thin_ring,
                   seeded::spread::far_point, seeded::spread::heavy_tails})
        for (std::int32_t n : {5, 300, 4000})
            sets.push_back(seeded::make_points(s, n, 17 + n));
    // 3000 Gaussian points are shrunk a thousandfold toward the origin, and the two points at (5,
    // 5) and (-5, 4) stretch the extent around them. The cluster then fills few cells, and those
    // cells get trees.
    gl_points_ crowded = seeded::make_points(seeded::spread::gaussian, 3000, 3);
    for (auto& p : crowded)
        p = {p.x * 1e-3f, p.y * 1e-3f, 0};
    crowded.push_back({5, 5, 0});
    crowded.push_back({-5, 4, 0});
    for (int k = 0; k < 200; ++k) // points at one place
        crowded.push_back({0.001f, 0.001f, 0});
    sets.push_back(crowded);
    return sets;
}

// The grid takes the point count and then each axis's bounds, maximum first.
std::unique_ptr<point_grid> grid_of(const gl_points_& pts) {
    const seeded::extent e = seeded::extent_of(pts);
    return std::make_unique<point_grid>(static_cast<std::int32_t>(pts.size()), pts, e.max_x,
                                        e.min_x, e.max_y, e.min_y);
}

} // namespace

TEST(PointGrid, RanksCellsAndTreesHoldEveryPoint) {
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        ASSERT_EQ(g->ids.size(), pts.size());
        // ids must be a permutation of 0..n-1: its sorted copy equals iota.
        std::vector<std::int32_t> sorted = g->ids;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::int32_t> all(pts.size());
        std::iota(all.begin(), all.end(), 0);
        ASSERT_EQ(sorted, all);
        // cell_start holds cols * rows + 1 offsets, and cell c owns ranks [cell_start[c],
        // cell_start[c + 1]). Each rank's xy copies its point, and cell_of maps the point back to
        // that cell. Ids rise within a cell unless the grid is one tree.
        for (std::int32_t cell = 0; cell < g->cols * g->rows; ++cell) {
            const std::int32_t begin = g->cell_start[cell], end = g->cell_start[cell + 1];
            // b holds min x, max x, min y, max y, the order bounds_of_cell returns. Starting at
            // the infinities lets the first point set all four.
            float b[4] = {INFINITY, -INFINITY, INFINITY, -INFINITY};
            for (std::int32_t rank = begin; rank < end; ++rank) {
                const gl_point& p = pts[g->ids[rank]];
                ASSERT_EQ(g->xy[rank].x, p.x);
                ASSERT_EQ(g->xy[rank].y, p.y);
                const auto [col, row] = g->cell_of(p.x, p.y);
                ASSERT_EQ(g->cell_index(col, row), cell);
                if (rank > begin && !g->one_tree) {
                    ASSERT_LT(g->ids[rank - 1], g->ids[rank]);
                }
                b[0] = std::min(b[0], p.x);
                b[1] = std::max(b[1], p.x);
                b[2] = std::min(b[2], p.y);
                b[3] = std::max(b[3], p.y);
            }
            // Empty cells have no bounds to compare.
            if (begin == end) continue;
            ASSERT_TRUE(std::equal(b, b + 4, g->bounds_of_cell(cell)));
            // Only a cell holding more than crowded_cell points has a tree, and its root is found
            // through cell_tree at the cell's first rank.
            if (end - begin <= point_grid::crowded_cell) continue;
            // The tree's leaves hold the cell's ranks once each, inside their
            // nodes' bounds.
            std::vector<std::int32_t> held;
            std::vector<std::int32_t> stack{g->cell_tree[begin]};
            while (!stack.empty()) {
                const point_node& node = g->nodes[stack.back()];
                stack.pop_back();
                // Every node is checked, not only leaves. A closed test lets points lie on a
                // node's bounds.
                for (std::int32_t k = node.begin; k < node.end; ++k) {
                    const vector_2d& v = g->xy[g->node_ranks[k]];
                    ASSERT_TRUE(v.x >= node.bounds[0] && v.x <= node.bounds[1] &&
                                v.y >= node.bounds[2] && v.y <= node.bounds[3]);
                }
                // A negative first_child marks a leaf. An inner node's children sit together, from
                // first_child for child_count entries.
                if (node.first_child < 0) {
                    held.insert(held.end(), &g->node_ranks[node.begin],
                                &g->node_ranks[node.begin] + (node.end - node.begin));
                    // One tree numbers the points in its leaves' order.
                    if (g->one_tree) {
                        // Under one tree, a leaf's first and last node_ranks equal their own
                        // positions.
                        ASSERT_EQ(g->node_ranks[node.begin], node.begin);
                        ASSERT_EQ(g->node_ranks[node.end - 1], node.end - 1);
                    }
                } else {
                    for (std::int32_t k = 0; k < node.child_count; ++k)
                        stack.push_back(node.first_child + k);
                }
            }
            // Sorted leaf ranks equal begin..end-1 exactly, so each rank is held once, with no gap
            // and no repeat.
            std::sort(held.begin(), held.end());
            std::vector<std::int32_t> ranks(static_cast<size_t>(end - begin));
            std::iota(ranks.begin(), ranks.end(), begin);
            ASSERT_EQ(held, ranks);
        }
    }
}

TEST(PointGrid, LongCellsPutEveryPointInOneTree) {
    // Even spreads keep their bands; heavy tails lay most points in cells
    // long one way, and one tree halved at medians takes them.
    for (auto s : {seeded::spread::uniform, seeded::spread::gaussian, seeded::spread::clustered}) {
        // With seed 5 and 4000 points, these even spreads must keep several cells and per-cell
        // ordering.
        const auto g = grid_of(seeded::make_points(s, 4000, 5));
        EXPECT_FALSE(g->one_tree) << seeded::name_of(s);
        EXPECT_GT(g->cols * g->rows, 1) << seeded::name_of(s);
    }
    // The same seed under heavy tails must fold everything into a single cell with one tree.
    gl_points_ pts = seeded::make_points(seeded::spread::heavy_tails, 4000, 5);
    const auto g = grid_of(pts);
    ASSERT_TRUE(g->one_tree);
    ASSERT_EQ(g->cols * g->rows, 1);
    for (const point_node& node : g->nodes) {
        // Halved twice at medians: four children of about equal size.
        const std::int32_t size = node.end - node.begin;
        for (std::int32_t k = 0; k < node.child_count; ++k) {
            const point_node& child = g->nodes[node.first_child + k];
            // |4 * child - size| <= 4 keeps each child within one point of a quarter. For a node
            // of 4000, a child holds 999 to 1001 points.
            EXPECT_LE(std::abs(4 * (child.end - child.begin) - size), 4) << "node of " << size;
        }
    }
    for (int k = 0; k < 100; ++k) // points at one place, after the others
        pts.push_back(pts[7]);
    // The copies get ids 4000..4099, all above the copied point's own id 7.
    const auto same = grid_of(pts);
    ASSERT_TRUE(same->one_tree);
    bool met = false;
    for (const point_node& node : same->nodes) {
        if (!node.same_xy) continue;
        // The lowest id stands for them all: the literal search hands it
        // out first.
        met = true;
        // Ranks map to ids through ids[node_ranks[k]], and the smallest id over the node is kept.
        std::int32_t lowest = same->ids[same->node_ranks[node.begin]];
        for (std::int32_t k = node.begin; k < node.end; ++k)
            lowest = std::min(lowest, same->ids[same->node_ranks[k]]);
        // first_handed_out gives a rank, and its id must be the node's lowest.
        EXPECT_EQ(same->ids[same->first_handed_out(node)], lowest);
    }
    EXPECT_TRUE(met);
}

TEST(PointGrid, OneTreeRegionsLeaveOutEveryOtherPoint) {
    // A plan searches up from a leaf and stops at the first node whose
    // region holds its limit: every point outside a node must then lie at
    // or past a side of the node's region.
    int sets = 0;
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        // Only one-tree sets with nodes are walked. The count checked at the end needs at least
        // one.
        if (!g->one_tree || g->nodes.empty()) continue;
        ++sets;
        std::int32_t bounded = 0, reached = 0;
        // One tree covers the single cell, so its root sits at cell_tree[0] and has no parent.
        std::vector<std::int32_t> stack{g->cell_tree[0]};
        EXPECT_EQ(g->parent_of[stack[0]], -1);
        while (!stack.empty()) {
            const std::int32_t index = stack.back();
            stack.pop_back();
            ++reached;
            const point_node& node = g->nodes[index];
            // region_of gives min x, max x, min y, max y. r[0] > r[1] marks an empty region, which
            // bounds nothing.
            const auto& r = g->region_of[index];
            bounded += r[0] <= r[1];
            for (std::int32_t rank = 0; rank < static_cast<std::int32_t>(g->xy.size()); ++rank) {
                const vector_2d& v = g->xy[rank];
                // Inside ranks lie in the closed region. Outside ranks lie on or past any side, so
                // a point exactly on a side passes either way.
                if (rank >= node.begin && rank < node.end)
                    ASSERT_TRUE(r[0] > r[1] ||
                                (v.x >= r[0] && v.x <= r[1] && v.y >= r[2] && v.y <= r[3]));
                else
                    ASSERT_TRUE(v.x <= r[0] || v.x >= r[1] || v.y <= r[2] || v.y >= r[3])
                        << "rank " << rank << " outside node " << index;
            }
            for (std::int32_t k = 0; k < node.child_count; ++k) {
                EXPECT_EQ(g->parent_of[node.first_child + k], index);
                stack.push_back(node.first_child + k);
            }
            // The loop condition also skips inner nodes, so only leaves are checked against
            // leaf_of.
            for (std::int32_t rank = node.begin; rank < node.end && node.first_child < 0; ++rank)
                ASSERT_EQ(g->leaf_of[rank], index);
        }
        // Siblings halved at medians lie apart: their regions are not empty.
        EXPECT_GT(bounded, reached * 9 / 10);
    }
    EXPECT_GT(sets, 0);
}

TEST(PointGrid, HullIsConvexAndHoldsEveryPoint) {
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        const auto& h = g->hull;
        // Even the five-point sets must give at least three corners.
        ASSERT_GE(h.size(), 3u);
        for (size_t k = 0; k < h.size(); ++k) {
            // Corners wrap modulo the hull's size. A strictly positive cross at every corner means
            // no three consecutive corners lie on one line.
            const vector_2d &a = h[k], &b = h[(k + 1) % h.size()], &c = h[(k + 2) % h.size()];
            EXPECT_GT(cross_from(a, b, c), 0) << "corner " << k;
            // A zero cross is allowed, so points may lie on hull edges.
            for (const vector_2d& p : g->xy)
                ASSERT_GE(cross_from(a, b, p), 0) << "edge " << k;
        }
    }
}

TEST(PointGrid, OutsideRegionHoldsEveryCandidate) {
    std::mt19937 rng(11);
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        std::uniform_int_distribution<std::int32_t> any(0,
                                                        static_cast<std::int32_t>(pts.size()) - 1);
        for (int k = 0; k < 60; ++k) {
            // from and to are drawn independently and may be equal.
            const std::int32_t from = any(rng), to = any(rng);
            const edge_frame edge = g->frame(from, to);
            // outside_region gives a column span c0..c1 and a row span r0..r1.
            const cell_range r = g->outside_region(edge);
            for (std::int32_t rank = 0; rank < static_cast<std::int32_t>(g->xy.size()); ++rank) {
                // Only points strictly on the positive side of p→q are checked. Points on the line
                // and NaN crosses are skipped.
                if (!(cross_from(edge.p, edge.q, g->xy[rank]) > 0)) continue;
                const auto [col, row] = g->cell_of(g->xy[rank].x, g->xy[rank].y);
                ASSERT_TRUE(col >= r.c0 && col <= r.c1 && row >= r.r0 && row <= r.r1)
                    << "rank " << rank << " of edge " << from << "->" << to;
            }
        }
    }
}

TEST(PointGrid, NoPointOutsideTheAreaIsNearerThanItsClearance) {
    std::mt19937 rng(13);
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        std::uniform_int_distribution<std::int32_t> grow(0, 3);
        // Query points are drawn over the grid's own bounds, not the points' extent.
        std::uniform_real_distribution<double> ux(g->min_x, g->max_x), uy(g->min_y, g->max_y);
        for (int k = 0; k < 40; ++k) {
            const double x = ux(rng), y = uy(rng);
            const auto [col, row] = g->cell_of(x, y);
            // d from 0 to 3 grows the area by that many rings around the query's cell, clipped to
            // the grid. With d = 0 the area is the cell alone.
            const std::int32_t d = grow(rng);
            const cell_range area{std::max(0, col - d), std::min(g->cols - 1, col + d),
                                  std::max(0, row - d), std::min(g->rows - 1, row + d)};
            // The second range is the whole grid.
            const auto sides = g->clearances(x, y, area, {0, g->cols - 1, 0, g->rows - 1});
            // The smallest side clearance must bound the distance from the query to every point
            // outside the area.
            const double clearance = *std::min_element(sides.begin(), sides.end());
            for (const vector_2d& v : g->xy) {
                const auto [c, r] = g->cell_of(v.x, v.y);
                if (c >= area.c0 && c <= area.c1 && r >= area.r0 && r <= area.r1) continue;
                ASSERT_GE(std::hypot(v.x - x, v.y - y), clearance);
            }
        }
    }
}

// The literal search hands out every point once, ring by ring; the grid's
// order of equals must be that order.
TEST(PointGrid, LiteralOrderIsTheLiteralSearchsHandout) {
    std::mt19937 rng(19);
    for (const gl_points_& pts : sample_sets()) {
        const auto g = grid_of(pts);
        const seeded::extent e = seeded::extent_of(pts);
        cells literal(pts, e.max_x, e.min_x, e.max_y, e.min_y);
        // Both searches must lay the same grid over the same extent.
        ASSERT_EQ(literal.grid_size, g->literal.grid_size);
        std::vector<std::int32_t> rank_of(pts.size());
        for (std::int32_t rank = 0; rank < static_cast<std::int32_t>(pts.size()); ++rank)
            rank_of[g->ids[rank]] = rank;
        std::uniform_real_distribution<double> ux(g->min_x, g->max_x), uy(g->min_y, g->max_y);
        for (int k = 0; k < 10; ++k) {
            const double x = ux(rng), y = uy(rng);
            std::vector<std::int32_t> expected;
            // next_point yields ids until -1 ends the current area, and grow_area widens it until
            // it returns false. Expected is the full handout in order.
            literal.start_search(x, y);
            do {
                for (std::int32_t id = literal.next_point(); id != -1; id = literal.next_point())
                    expected.push_back(id);
            } while (literal.grow_area());
            const auto start = g->literal.start(x, y, g->min_x, g->min_y);
            std::vector<std::int32_t> got(g->ids.size());
            std::iota(got.begin(), got.end(), 0);
            // Sorting every rank by literal_before must reproduce that handout. The comparator
            // must therefore order all pairs consistently from the same start.
            std::sort(got.begin(), got.end(), [&](std::int32_t a, std::int32_t b) {
                return g->literal_before(a, b, start);
            });
            // Ranks become ids before the comparison, since the literal search hands out ids.
            for (std::int32_t& r : got)
                r = g->ids[r];
            ASSERT_EQ(got, expected);
        }
    }
}

// Far values leave the bands over the crowded points as fine as without
// them: no cell of a cluster beside a far point is crowded.
TEST(PointGrid, FarValuesDoNotCrowdTheCells) {
    // 20000 points are shrunk into a square 1e-4 across, and one point at (1, 1) stretches the
    // extent about ten thousandfold.
    gl_points_ pts = seeded::make_points(seeded::spread::uniform, 20000, 23);
    for (auto& p : pts)
        p = {p.x * 1e-4f, p.y * 1e-4f, 0};
    pts.push_back({1, 1, 0});
    const auto g = grid_of(pts);
    std::int32_t largest = 0;
    // cell_points gives each cell's count. The fullest cell must stay at or below crowded_cell.
    for (std::int32_t cell = 0; cell < g->cols * g->rows; ++cell)
        largest = std::max(largest, g->cell_points(cell));
    EXPECT_LE(largest, point_grid::crowded_cell);
    // The cluster's corner must still be split finely, into at least twenty columns.
    EXPECT_GE(g->cols, 20);
}
