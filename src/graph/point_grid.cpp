#include "point_grid.h"

#include "band_edges.h"
#include "cells.h"
#include "face_geometry.h"
#include "face_tolerances.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace tessaline::faces {

point_grid::point_grid(std::int32_t point_count, const gl_points_& points, float max_x_,
                       float min_x_, float max_y_, float min_y_)
    : max_x(max_x_), min_x(min_x_), max_y(max_y_), min_y(min_y_) {
    const double w = static_cast<double>(max_x) - min_x, h = static_cast<double>(max_y) - min_y;
    span = w + h;
    far_distance = std::sqrt(w * w + h * h) + face_tolerance::beyond_diagonal;
    build_cells(points);
    build_cell_trees();
    if (one_tree && !node_ranks.empty()) {
        rank_by_tree();
        map_tree();
    }
    build_hull(point_count);
}

void point_grid::build_literal_cells(const gl_points_& points, std::vector<std::int32_t>& col,
                                     std::vector<std::int32_t>& row) {
    // The literal search's grid side doubles while a cell holds too many
    // points; a count that saturates says as much as a full one.
    literal_cells& lit = literal;
    lit.grid_size = initial_grid_size(points.size());
    col.resize(points.size());
    row.resize(points.size());
    std::vector<std::uint8_t> count;
    for (std::int32_t round = 1;; ++round) {
        const std::int32_t n = lit.grid_size;
        lit.cell_width = static_cast<float>((static_cast<double>(max_x) - min_x) / n);
        lit.cell_height = static_cast<float>((static_cast<double>(max_y) - min_y) / n);
        count.assign(static_cast<size_t>(n) * n, 0);
        bool crowded = false;
        for (size_t id = 0; id < points.size(); ++id) {
            std::tie(col[id], row[id]) = grid_cell_of(points[id].x, points[id].y, min_x, min_y,
                                                      lit.cell_width, lit.cell_height, n);
            std::uint8_t& c = count[static_cast<size_t>(col[id]) * n + row[id]];
            if (c <= max_points_per_cell) crowded |= ++c > max_points_per_cell;
        }
        if (crowded && round < max_fill_rounds)
            lit.grid_size *= 2;
        else
            break;
    }
}

void point_grid::build_cells(const gl_points_& points) {
    std::vector<std::int32_t> literal_col, literal_row;
    build_literal_cells(points, literal_col, literal_row);

    // Bands of about 20 points a side's worth, refined like the literal grid
    // while a cell holds too many (a curve or a line of points crowds cells
    // whatever the bands).
    const size_t most = 1 << 17;
    const auto xs = sorted_sample(points.size(), most, [&](size_t k) { return points[k].x; });
    const auto ys = sorted_sample(points.size(), most, [&](size_t k) { return points[k].y; });
    std::vector<std::int32_t> cell(points.size());
    std::int32_t bands = initial_grid_size(points.size());
    for (std::int32_t round = 1;; ++round) {
        col_band = band_lookup(band_edges(xs, min_x, max_x, bands));
        row_band = band_lookup(band_edges(ys, min_y, max_y, bands));
        cols = col_band.count();
        rows = row_band.count();
        cell_start.assign(static_cast<size_t>(cols) * rows + 1, 0);
        for (size_t id = 0; id < points.size(); ++id) {
            const auto [col, row] = cell_of(points[id].x, points[id].y);
            cell[id] = cell_index(col, row);
            ++cell_start[cell[id] + 1];
        }
        const std::int32_t largest = *std::max_element(cell_start.begin(), cell_start.end());
        if (largest > max_points_per_cell && round < refine_rounds && bands < max_bands)
            bands *= 2;
        else
            break;
    }
    // Still counts by cell, before they add up to starts.
    if (share_in_long_cells(cell_start.data() + 1) > long_cells_most) {
        // One cell holds every point, and the search goes through its tree.
        one_tree = true;
        col_band = band_lookup({min_x, std::max(min_x, max_x)});
        row_band = band_lookup({min_y, std::max(min_y, max_y)});
        cols = rows = 1;
        cell_start.assign({0, static_cast<std::int32_t>(points.size())});
        std::fill(cell.begin(), cell.end(), 0);
    }
    for (size_t c = 1; c < cell_start.size(); ++c)
        cell_start[c] += cell_start[c - 1];
    ids.resize(points.size());
    std::vector<std::int32_t> next(cell_start.begin(), cell_start.end() - 1);
    for (size_t id = 0; id < points.size(); ++id)
        ids[next[cell[id]]++] = static_cast<std::int32_t>(id);
    // From here on a point is known by its rank in cell order, so that a
    // cell's points and the corners of nearby faces lie close in memory.
    xy.resize(points.size());
    literal.col.resize(points.size());
    literal.row.resize(points.size());
    for (size_t rank = 0; rank < points.size(); ++rank) {
        const std::int32_t id = ids[rank];
        xy[rank] = {points[id].x, points[id].y};
        literal.col[rank] = literal_col[id];
        literal.row[rank] = literal_row[id];
    }

    // Bounds of a cell's points, kept at the cell's first rank: a grid may
    // have more cells than points.
    cell_bounds.assign(points.size() * 4, 0);
    for (size_t c = 0; c + 1 < cell_start.size(); ++c) {
        if (cell_start[c] == cell_start[c + 1]) continue;
        float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (std::int32_t k = cell_start[c]; k < cell_start[c + 1]; ++k) {
            const vector_2d& p = xy[k];
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        float* b = &cell_bounds[static_cast<size_t>(cell_start[c]) * 4];
        b[0] = x0;
        b[1] = x1;
        b[2] = y0;
        b[3] = y1;
    }
    build_block_bounds();
}

double point_grid::share_in_long_cells(const std::int32_t* count) const {
    double in_long = 0, all = 0;
    for (std::int32_t col = 0; col < cols; ++col)
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::int32_t n = count[cell_index(col, row)];
            const double w = col_band.edges()[col + 1] - col_band.edges()[col];
            const double h = row_band.edges()[row + 1] - row_band.edges()[row];
            all += n;
            if (!(w <= long_cell * h && h <= long_cell * w)) in_long += n;
        }
    return all > 0 ? in_long / all : 0;
}

void point_grid::rank_by_tree() {
    // A leaf's points then lie together in memory, as a cell's do.
    const size_t n = node_ranks.size();
    std::vector<std::int32_t> rank_of(n);
    for (size_t k = 0; k < n; ++k)
        rank_of[node_ranks[k]] = static_cast<std::int32_t>(k);
    auto reorder = [&](auto& by_rank) {
        auto old = by_rank;
        for (size_t r = 0; r < n; ++r)
            by_rank[rank_of[r]] = old[r];
    };
    reorder(xy);
    reorder(ids);
    reorder(literal.col);
    reorder(literal.row);
    for (size_t k = 0; k < n; ++k)
        node_ranks[k] = static_cast<std::int32_t>(k);
}

void point_grid::map_tree() {
    leaf_of.assign(node_ranks.size(), -1);
    parent_of.assign(nodes.size(), -1);
    region_of.assign(nodes.size(), {INFINITY, -INFINITY, INFINITY, -INFINITY});
    const std::int32_t root = cell_tree[0];
    region_of[root] = {-INFINITY, INFINITY, -INFINITY, INFINITY};
    // Children are listed as copies after their parent; only those are
    // reached from the root.
    std::vector<std::int32_t> stack{root};
    while (!stack.empty()) {
        const std::int32_t index = stack.back();
        stack.pop_back();
        const point_node& nd = nodes[index];
        if (nd.first_child < 0) {
            std::fill(leaf_of.begin() + nd.begin, leaf_of.begin() + nd.end, index);
            continue;
        }
        for (std::int32_t i = nd.first_child; i < nd.first_child + nd.child_count; ++i) {
            // A child's region is its parent's, cut off from each sibling
            // along the axis where their bounds lie farther apart. Halving
            // sends points equal to the median to one side, so siblings'
            // bounds never share a value along the axis they were cut on.
            std::array<float, 4> r = region_of[index];
            const float* a = nodes[i].bounds;
            for (std::int32_t j = nd.first_child; j < nd.first_child + nd.child_count; ++j) {
                if (j == i) continue;
                const float* b = nodes[j].bounds;
                const double gaps[4] = {
                    static_cast<double>(a[0]) - b[1], static_cast<double>(b[0]) - a[1],
                    static_cast<double>(a[2]) - b[3], static_cast<double>(b[2]) - a[3]};
                const int side = static_cast<int>(std::max_element(gaps, gaps + 4) - gaps);
                if (!(gaps[side] > 0)) {
                    r = {INFINITY, -INFINITY, INFINITY, -INFINITY};
                    break;
                }
                // The sibling lies at or below b's max (side 0, 2), or at or
                // above b's min (side 1, 3).
                if (side % 2 == 0)
                    r[side] = std::max(r[side], b[side + 1]);
                else
                    r[side] = std::min(r[side], b[side - 1]);
            }
            region_of[i] = r;
            parent_of[i] = index;
            stack.push_back(i);
        }
    }
}

std::int32_t point_grid::first_handed_out(const point_node& node) const {
    // Among points at one place the literal search hands out the lowest id
    // first.
    return node_ranks[node.lowest_id_at];
}

void point_grid::build_block_bounds() {
    row_block_count = (cols + row_block - 1) / row_block;
    col_block_count = (rows + row_block - 1) / row_block;
    const std::array<float, 4> empty{INFINITY, -INFINITY, INFINITY, -INFINITY};
    row_block_bounds.assign(static_cast<size_t>(rows) * row_block_count, empty);
    col_block_bounds.assign(static_cast<size_t>(cols) * col_block_count, empty);
    auto widen = [](std::array<float, 4>& to, const float* b) {
        to = {std::min(to[0], b[0]), std::max(to[1], b[1]), std::min(to[2], b[2]),
              std::max(to[3], b[3])};
    };
    for (std::int32_t col = 0; col < cols; ++col)
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::int32_t cell = cell_index(col, row);
            if (cell_points(cell) == 0) continue;
            const float* b = bounds_of_cell(cell);
            widen(row_block_bounds[static_cast<size_t>(row) * row_block_count + col / row_block],
                  b);
            widen(col_block_bounds[static_cast<size_t>(col) * col_block_count + row / row_block],
                  b);
        }
}

std::pair<std::int32_t, std::int32_t> point_grid::cell_of(double x, double y) const {
    return {col_band(x), row_band(y)};
}

std::pair<std::int32_t, std::int32_t> literal_cells::start(double x, double y, float min_x,
                                                           float min_y) const {
    return grid_cell_of(x, y, min_x, min_y, cell_width, cell_height, grid_size);
}

bool point_grid::literal_before(std::int32_t a, std::int32_t b,
                                std::pair<std::int32_t, std::int32_t> start) const {
    const std::int32_t sc = start.first, sr = start.second;
    // Ring, then side of the ring, then place along the side, then id.
    auto place = [&](std::int32_t rank) {
        const std::int32_t c = literal.col[rank], r = literal.row[rank];
        const std::int32_t ring = std::max(std::abs(c - sc), std::abs(r - sr));
        std::int32_t side = 0, along = 0;
        if (ring > 0) {
            if (r == sr - ring)
                along = c;
            else if (r == sr + ring)
                side = 1, along = c;
            else if (c == sc - ring)
                side = 2, along = r;
            else
                side = 3, along = r;
        }
        return std::tuple{ring, side, along, ids[rank]};
    };
    return place(a) < place(b);
}

void point_grid::build_cell_trees() {
    // Built before the search starts, so that the helper can read them too.
    cell_tree.assign(xy.size(), -1);
    // Splitting a million points moves them about many times over: they are
    // moved with their coordinates, read in place, not looked up by rank at
    // every comparison.
    for (size_t c = 0; c + 1 < cell_start.size(); ++c) {
        const std::int32_t begin = cell_start[c], end = cell_start[c + 1];
        if (end - begin <= tree_cell) continue;
        const auto first = static_cast<std::int32_t>(placing_.size());
        for (std::int32_t rank = begin; rank < end; ++rank)
            placing_.push_back({xy[rank], rank});
        cell_tree[begin] = build_point_node(first, static_cast<std::int32_t>(placing_.size()), 0);
    }
    node_ranks.resize(placing_.size());
    for (size_t k = 0; k < placing_.size(); ++k)
        node_ranks[k] = placing_[k].rank;
    placing_ = {};
}

std::int32_t point_grid::build_point_node(std::int32_t begin, std::int32_t end, int depth) {
    point_node node{{INFINITY, -INFINITY, INFINITY, -INFINITY}, begin, end, -1, 0, false, begin};
    for (std::int32_t k = begin; k < end; ++k) {
        const vector_2d& v = placing_[k].xy;
        node.bounds[0] = std::min(node.bounds[0], v.x);
        node.bounds[1] = std::max(node.bounds[1], v.x);
        node.bounds[2] = std::min(node.bounds[2], v.y);
        node.bounds[3] = std::max(node.bounds[3], v.y);
    }
    node.same_xy = node.bounds[0] == node.bounds[1] && node.bounds[2] == node.bounds[3];
    if (node.same_xy) {
        // Renumbering by the tree moves ranks, not places in node_ranks.
        node.lowest_id_at = begin;
        for (std::int32_t k = begin + 1; k < end; ++k)
            if (ids[placing_[k].rank] < ids[placing_[node.lowest_id_at].rank])
                node.lowest_id_at = k;
    }
    const auto index = static_cast<std::int32_t>(nodes.size());
    nodes.push_back(node);
    if (end - begin <= 16 || node.same_xy || depth >= 24) return index;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    if (one_tree) {
        // Halves at the median of the longer side, each halved the same way:
        // the leaves then follow the points' spacing in both directions.
        const std::int32_t middle = halve(begin, end);
        const std::int32_t cuts[5] = {begin, halve(begin, middle), middle, halve(middle, end), end};
        for (int k = 0; k < 4; ++k)
            if (cuts[k] < cuts[k + 1]) ranges.push_back({cuts[k], cuts[k + 1]});
        return add_children(index, ranges, depth);
    }
    // Split into quadrants at the middle of the bounds.
    const double mid_x = (static_cast<double>(node.bounds[0]) + node.bounds[1]) / 2;
    const double mid_y = (static_cast<double>(node.bounds[2]) + node.bounds[3]) / 2;
    placed_point* first = placing_.data() + begin;
    placed_point* last = first + (end - begin);
    auto low_y = [&](const placed_point& p) { return p.xy.y <= mid_y; };
    placed_point* split_x =
        std::partition(first, last, [&](const placed_point& p) { return p.xy.x <= mid_x; });
    placed_point* parts[5] = {first, std::partition(first, split_x, low_y), split_x,
                              std::partition(split_x, last, low_y), last};
    for (int k = 0; k < 4; ++k)
        if (parts[k] != parts[k + 1])
            ranges.push_back({begin + static_cast<std::int32_t>(parts[k] - first),
                              begin + static_cast<std::int32_t>(parts[k + 1] - first)});
    return add_children(index, ranges, depth);
}

std::int32_t point_grid::halve(std::int32_t begin, std::int32_t end) {
    if (end - begin < 2) return end;
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::int32_t k = begin; k < end; ++k) {
        const vector_2d& v = placing_[k].xy;
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    const bool by_x = static_cast<double>(x1) - x0 >= static_cast<double>(y1) - y0;
    auto key = [by_x](const placed_point& p) { return by_x ? p.xy.x : p.xy.y; };
    placed_point* first = placing_.data() + begin;
    placed_point* last = placing_.data() + end;
    placed_point* middle = first + (end - begin) / 2;
    std::nth_element(first, middle, last,
                     [&](const placed_point& a, const placed_point& b) { return key(a) < key(b); });
    // Points equal to the median go to one side, whichever leaves both sides
    // some.
    const float median = key(*middle);
    placed_point* split =
        std::partition(first, last, [&](const placed_point& p) { return key(p) < median; });
    if (split == first)
        split =
            std::partition(first, last, [&](const placed_point& p) { return key(p) <= median; });
    return begin + static_cast<std::int32_t>(split - first);
}

std::int32_t
point_grid::add_children(std::int32_t index,
                         const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges,
                         int depth) {
    if (ranges.size() < 2) return index; // rounding put every point on one side
    // Children are built first, then listed together after their parent.
    std::vector<std::int32_t> built;
    for (auto [b, e] : ranges)
        built.push_back(build_point_node(b, e, depth + 1));
    const auto first_child = static_cast<std::int32_t>(nodes.size());
    for (std::int32_t child : built) {
        const point_node copy = nodes[child];
        nodes.push_back(copy);
    }
    nodes[index].first_child = first_child;
    nodes[index].child_count = static_cast<std::int32_t>(built.size());
    return index;
}

void point_grid::build_hull(std::int32_t point_count) {
    // Points inside the polygon of the eight extreme points cannot be hull
    // corners; dropping them first keeps the sort small.
    const double dirs[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                               {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    std::int32_t extreme[8] = {};
    double best[8];
    std::fill(std::begin(best), std::end(best), -INFINITY);
    for (std::int32_t id = 0; id < point_count; ++id)
        for (int k = 0; k < 8; ++k) {
            const double v = dirs[k][0] * xy[id].x + dirs[k][1] * xy[id].y;
            if (v > best[k]) {
                best[k] = v;
                extreme[k] = id;
            }
        }
    auto same = [](const vector_2d& a, const vector_2d& b) { return a.x == b.x && a.y == b.y; };
    std::vector<vector_2d> ring;
    for (int k = 0; k < 8; ++k) {
        const vector_2d& p = xy[extreme[k]];
        if (ring.empty() || !same(ring.back(), p)) ring.push_back(p);
    }
    while (ring.size() > 1 && same(ring.front(), ring.back()))
        ring.pop_back();
    std::vector<vector_2d> rest;
    for (const vector_2d& p : xy) {
        bool inside = ring.size() >= 3;
        for (size_t k = 0; inside && k < ring.size(); ++k) {
            const vector_2d& a = ring[k];
            const vector_2d& b = ring[(k + 1) % ring.size()];
            inside = cross_from(a, b, p) > face_tolerance::filter_margin * span * span;
        }
        if (!inside) rest.push_back(p);
    }
    std::sort(rest.begin(), rest.end(), [](const vector_2d& a, const vector_2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    hull.assign(rest.size() * 2, {});
    size_t k = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        while (k >= 2 && cross_from(hull[k - 2], hull[k - 1], rest[i]) <= 0)
            --k;
        hull[k++] = rest[i];
    }
    for (size_t i = rest.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross_from(hull[k - 2], hull[k - 1], rest[i]) <= 0)
            --k;
        hull[k++] = rest[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    // Bounds of each run of corners together with the next run's first, so
    // that a run's bounds hold its edges.
    hull_runs.clear();
    for (size_t first = 0; first < hull.size(); first += hull_run) {
        std::array<float, 4> b{INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (size_t k = first; k <= first + hull_run && k <= hull.size(); ++k) {
            const vector_2d& v = hull[k % hull.size()];
            b = {std::min(b[0], v.x), std::max(b[1], v.x), std::min(b[2], v.y),
                 std::max(b[3], v.y)};
        }
        hull_runs.push_back(b);
    }
}

cell_range point_grid::outside_region(const edge_frame& edge) const {
    // Every candidate lies in the hull and on the outer side of P->Q; take the
    // bounds of that piece of the hull, with room for rounding.
    const vector_2d &p = edge.p, &q = edge.q;
    // One rounding for the whole hull, that of its farthest point: a side
    // widened by a rounding that grew with the distance from P would no
    // longer bound a convex piece of the hull.
    const double ax = edge.ax, ay = edge.ay, tol = edge.side_tol(span);
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    // A long hull is looked at in runs: a run whose bounds lie wholly on the
    // inner side adds nothing, one wholly outside adds its bounds.
    const double slack = face_tolerance::filter_margin * (std::fabs(ax) + std::fabs(ay)) * span;
    auto corner_side = [&](double x, double y) { return ax * (y - p.y) - ay * (x - p.x) + tol; };
    for (size_t run = 0; run < hull_runs.size(); ++run) {
        const float* b = hull_runs[run].data();
        const double g[4] = {corner_side(b[0], b[2]), corner_side(b[0], b[3]),
                             corner_side(b[1], b[2]), corner_side(b[1], b[3])};
        if (std::max({g[0], g[1], g[2], g[3]}) < -slack) continue;
        const size_t first = run * hull_run, last = std::min(hull.size(), first + hull_run);
        if (std::min({g[0], g[1], g[2], g[3]}) > slack) {
            // Every corner and the next run's first lie outside: the edges
            // between them cross nothing.
            take(b[0], b[2]);
            take(b[1], b[3]);
            continue;
        }
        for (size_t k = first; k < last; ++k) {
            const vector_2d& a = hull[k];
            const vector_2d& c = hull[(k + 1) % hull.size()];
            const double ga = cross_from(p, q, a) + tol, gc = cross_from(p, q, c) + tol;
            if (ga >= 0) take(a.x, a.y);
            if ((ga >= 0) != (gc >= 0)) {
                const double s = ga / (ga - gc);
                take(a.x + s * (static_cast<double>(c.x) - a.x),
                     a.y + s * (static_cast<double>(c.y) - a.y));
            }
        }
    }
    if (x0 > x1) return {1, 0, 1, 0}; // nothing of the hull lies outside
    const double margin = face_tolerance::filter_margin * span;
    const auto lo = cell_of(x0 - margin, y0 - margin);
    const auto hi = cell_of(x1 + margin, y1 + margin);
    return {std::max(0, lo.first - 1), std::min(cols - 1, hi.first + 1), std::max(0, lo.second - 1),
            std::min(rows - 1, hi.second + 1)};
}

std::array<double, 4> point_grid::clearances(double x, double y, const cell_range& a,
                                             const cell_range& reach) const {
    // A point left of column c0 lies below its edge, one right of c1 at or
    // past the next; nothing lies beyond the outer bands.
    const std::vector<double>& col_edges = col_band.edges();
    const std::vector<double>& row_edges = row_band.edges();
    constexpr double shrink = 1 - face_tolerance::distance_rounding;
    return {a.c0 > std::max(0, reach.c0) ? (x - col_edges[a.c0]) * shrink : INFINITY,
            a.c1 < std::min(cols - 1, reach.c1) ? (col_edges[a.c1 + 1] - x) * shrink : INFINITY,
            a.r0 > std::max(0, reach.r0) ? (y - row_edges[a.r0]) * shrink : INFINITY,
            a.r1 < std::min(rows - 1, reach.r1) ? (row_edges[a.r1 + 1] - y) * shrink : INFINITY};
}

} // namespace tessaline::faces
