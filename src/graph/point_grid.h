// The points by rank in cell order, with cell bounds, trees over crowded
// cells, the convex hull and the literal search's order among equal
// distances; read-only once built, shared by threads.
#pragma once

#include "band_edges.h"
#include "declaration.h"
#include "edge_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaline::faces {

// A node of a crowded cell's point tree: bounds, its ranks in node_ranks,
// and its children (consecutive in nodes) unless it is a leaf.
struct point_node {
    float bounds[4]; // min x, max x, min y, max y
    std::int32_t begin, end;
    std::int32_t first_child, child_count;
    bool same_xy; // every point at one place
    // For points at one place: the place in node_ranks of the one with
    // the lowest id, which stands for them all. Found once, as thousands of
    // repeated rows may sit there.
    std::int32_t lowest_id_at;
};

// Columns c0..c1 and rows r0..r1 of cells; empty when c0 > c1.
struct cell_range {
    std::int32_t c0, c1, r0, r1;
};

// Where the literal cell search hands out points: its grid (laid evenly over
// the extent) and each point's cell there. Among points at equal distance it
// hands out the one of the nearer ring around the search's cell first, in a
// ring the bottom row, the top row, the left and the right column, each
// cell's points by id.
struct literal_cells {
    std::int32_t grid_size = 1;
    float cell_width = 0, cell_height = 0;
    std::vector<std::int32_t> col, row; // by rank

    // The search's first cell for a search at (x, y).
    std::pair<std::int32_t, std::int32_t> start(double x, double y, float min_x, float min_y) const;
};

class point_grid {
  public:
    // Columns and rows are bands of equal shares of the points, so that a
    // cell holds a few points wherever far values stretch the extent.
    point_grid(std::int32_t point_count, const gl_points_& points, float max_x, float min_x,
               float max_y, float min_y);

    // Cells with more points than this are searched through a point tree.
    static constexpr std::int32_t crowded_cell = 64;
    // Cells with more points than this have a tree too, for a search that
    // reaches the cell past where it expects to settle.
    static constexpr std::int32_t tree_cell = 32;

    // Where many points lie in cells four times longer one way than the
    // other (heavy tails lay thin arms along both axes, a ring crowds the
    // bands at its sides, values over many decades crowd bands around zero), a
    // search crosses dozens of narrow bands to reach points a few cells away
    // along the wide ones. Past a fifth of the points in such cells, one cell
    // holds them all, in a tree halved at medians.
    static constexpr double long_cell = 4;
    static constexpr double long_cells_most = 0.2;

    float max_x, min_x, max_y, min_y;
    bool one_tree = false; // a single cell, its tree split at medians
    double span;           // width + height of the extent
    double far_distance;   // farther than any two points
    std::int32_t cols = 1, rows = 1;
    band_lookup col_band, row_band;       // cols and rows bands, band_edges.h
    std::vector<std::int32_t> cell_start; // ranks of cell col * rows + row: cell_start[c] ..
    std::vector<std::int32_t> ids;        // point id by rank; rising in a cell of bands
    std::vector<vector_2d> xy;            // x and y by rank
    std::vector<float> cell_bounds;       // min x, max x, min y, max y, at each cell's first rank
    std::vector<std::int32_t> cell_tree;  // a crowded cell's root node, at the cell's first rank
    std::vector<point_node> nodes;
    std::vector<std::int32_t> node_ranks;
    // In one tree: the leaf holding each rank; each node's parent (-1 at the
    // root, and for nodes the root does not reach: those a parent lists are
    // copies); and each node's region, min x, max x, min y, max y, with every
    // point outside the node at or past one of its sides. Where siblings'
    // bounds do not lie apart, the region is empty (min x > max x).
    std::vector<std::int32_t> leaf_of;
    std::vector<std::int32_t> parent_of;
    std::vector<std::array<float, 4>> region_of;
    std::vector<vector_2d> hull; // counter-clockwise
    literal_cells literal;

    std::int32_t cell_index(std::int32_t col, std::int32_t row) const { return col * rows + row; }
    std::int32_t cell_points(std::int32_t cell) const {
        return cell_start[cell + 1] - cell_start[cell];
    }
    const float* bounds_of_cell(std::int32_t cell) const {
        return &cell_bounds[static_cast<size_t>(cell_start[cell]) * 4];
    }
    // Column and row of a plane position; the outer ones take everything
    // beyond the extent.
    std::pair<std::int32_t, std::int32_t> cell_of(double x, double y) const;
    // The rank of a node of points at one place that the literal search
    // hands out first: it stands for them all.
    std::int32_t first_handed_out(const point_node& node) const;
    edge_frame frame(std::int32_t from, std::int32_t to) const {
        return frame_of(xy[from], xy[to]);
    }
    // Whether the literal search started in cell `start` hands out rank a
    // before rank b.
    bool literal_before(std::int32_t a, std::int32_t b,
                        std::pair<std::int32_t, std::int32_t> start) const;
    // The cells that can hold a candidate of the edge: those under the piece
    // of the hull on its outer side, one cell wider on each side.
    cell_range outside_region(const edge_frame& edge) const;
    // The sides of an area: its first and last column, its first and last row.
    enum class side { left, right, bottom, top };
    // For each side, a lower bound for the distance from (x, y) to any point
    // in a cell of reach beyond it, as the distances are computed; infinite
    // where no such cell is.
    std::array<double, 4> clearances(double x, double y, const cell_range& area,
                                     const cell_range& reach) const;
    // The column or row next to one side of the area (which must have one
    // there), limited to the cells in reach; then the area grows by it.
    // scan_cell(col, row) visits a cell;
    // skip_block(bounds) may pass over a block of row_block cells along a
    // row or column whole, given the bounds of its points: an edge whose
    // midpoint lies far from the points looks at the blocks of a side, not
    // at its every cell. Empty blocks are passed over anyway.
    template <class ScanCell, class SkipBlock>
    void scan_next_side(cell_range& area, const cell_range& reach, side s, ScanCell& scan_cell,
                        SkipBlock& skip_block) const;

  private:
    // Cells lo..hi of a row (or of a column), a block of row_block cells at a
    // time.
    template <class ScanCell, class SkipBlock>
    void scan_line(bool row, std::int32_t line, std::int32_t lo, std::int32_t hi,
                   ScanCell& scan_cell, SkipBlock& skip_block) const;

    static constexpr std::int32_t row_block = 32;
    // Band refinement stops after this many layouts or at this many bands.
    static constexpr std::int32_t refine_rounds = 4;
    static constexpr std::int32_t max_bands = 4096;
    static constexpr size_t hull_run = 32;
    void build_literal_cells(const gl_points_& points, std::vector<std::int32_t>& col,
                             std::vector<std::int32_t>& row);
    void build_cells(const gl_points_& points);
    void build_cell_trees();
    std::int32_t build_point_node(std::int32_t begin, std::int32_t end, int depth);
    // While the trees are built: their points in the order node_ranks will
    // take.
    struct placed_point {
        vector_2d xy;
        std::int32_t rank;
    };
    std::vector<placed_point> placing_;
    // Splits placing_[begin, end) at the median of its longer side; returns
    // where the upper part starts.
    std::int32_t halve(std::int32_t begin, std::int32_t end);
    std::int32_t add_children(std::int32_t index,
                              const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges,
                              int depth);
    // The share of the points in cells long one way (long_cell), given the
    // number of points in each cell.
    double share_in_long_cells(const std::int32_t* count) const;
    // Renumbers the points in the order of the one tree's leaves.
    void rank_by_tree();
    // Notes the one tree's leaves, parents and regions.
    void map_tree();
    void build_hull(std::int32_t point_count);

    void build_block_bounds();

    // Bounds of the points per row and block of row_block columns, and per
    // column and block of row_block rows; empty where min x > max x.
    std::int32_t row_block_count = 1, col_block_count = 1;
    std::vector<std::array<float, 4>> row_block_bounds, col_block_bounds;
    std::vector<std::array<float, 4>> hull_runs; // bounds of each run of hull corners
};

template <class ScanCell, class SkipBlock>
void point_grid::scan_line(bool row, std::int32_t line, std::int32_t lo, std::int32_t hi,
                           ScanCell& scan_cell, SkipBlock& skip_block) const {
    // A column without points in lo..hi is passed over at once.
    if (!row && (lo > hi || cell_start[line * rows + hi + 1] == cell_start[line * rows + lo]))
        return;
    const auto& block_bounds = row ? row_block_bounds : col_block_bounds;
    const std::int32_t block_count = row ? row_block_count : col_block_count;
    for (std::int32_t k = lo; k <= hi;) {
        const std::int32_t block = k / row_block;
        const std::int32_t block_end = std::min(hi, (block + 1) * row_block - 1);
        const float* b = block_bounds[static_cast<size_t>(line) * block_count + block].data();
        if (!(b[0] <= b[1]) || skip_block(b)) {
            k = block_end + 1;
            continue;
        }
        for (; k <= block_end; ++k)
            row ? scan_cell(k, line) : scan_cell(line, k);
    }
}

template <class ScanCell, class SkipBlock>
void point_grid::scan_next_side(cell_range& area, const cell_range& reach, side s,
                                ScanCell& scan_cell, SkipBlock& skip_block) const {
    const std::int32_t col_lo = std::max(area.c0, reach.c0), col_hi = std::min(area.c1, reach.c1);
    const std::int32_t row_lo = std::max(area.r0, reach.r0), row_hi = std::min(area.r1, reach.r1);
    switch (s) {
    case side::left:
        scan_line(false, --area.c0, row_lo, row_hi, scan_cell, skip_block);
        break;
    case side::right:
        scan_line(false, ++area.c1, row_lo, row_hi, scan_cell, skip_block);
        break;
    case side::bottom:
        scan_line(true, --area.r0, col_lo, col_hi, scan_cell, skip_block);
        break;
    case side::top:
        scan_line(true, ++area.r1, col_lo, col_hi, scan_cell, skip_block);
        break;
    }
}

} // namespace tessaline::faces
