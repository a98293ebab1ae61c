// The rounds of an edge's search, one walk for the builder's search and the
// helper's plans, so that both see the same cells in the same order.
#pragma once

#include "edge_frame.h"
#include "point_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaline::faces {

enum class walk_end {
    settled,      // no point outside the searched cells can be nearer than the round's reach
    exhausted,    // every cell that can add a candidate was searched
    out_of_rounds // max_rounds were searched
};

// The cell of the edge's midpoint first, then round after round the column
// or row next to the area's sides nearest the midpoint, narrowed from the
// third round on to the cells that can hold a candidate. Cells far longer one
// way than the other (along a thin arm of points, whose bands are wide along
// it and narrow across) then add the narrow bands a search needs, not as
// many wide ones with every point in them.
//
// scan_cell(col, row) and skip_block(bounds) as for point_grid::scan_next_side;
// end_round(round, clearance) closes a round and returns its reach: the
// distance of the point it settled on (or expects to), which ends the search
// once every unsearched point is farther. A point as far as the reach may
// still come first among equals in the literal order, so the walk goes on
// then.
template <class ScanCell, class SkipBlock, class EndRound>
walk_end walk_sides(const point_grid& grid, const edge_frame& edge, int max_rounds,
                    ScanCell& scan_cell, SkipBlock& skip_block, EndRound& end_round) {
    using side = point_grid::side;
    const auto [start_col, start_row] = grid.cell_of(edge.mx, edge.my);
    cell_range area{start_col, start_col, start_row, start_row};
    // Cells that can hold a candidate at all; the whole grid until narrowed.
    cell_range reach{0, grid.cols - 1, 0, grid.rows - 1};
    std::array<double, 4> beyond; // clearance past each side
    auto clearance = [&] {
        beyond = grid.clearances(edge.mx, edge.my, area, reach);
        return std::min({beyond[0], beyond[1], beyond[2], beyond[3]});
    };
    scan_cell(start_col, start_row);
    double clear = clearance();
    if (end_round(0, clear) < clear) return walk_end::settled;
    for (int round = 1; round < max_rounds; ++round) {
        if (round == 3) {
            reach = grid.outside_region(edge);
            if (reach.c0 > reach.c1) return walk_end::exhausted;
            clear = clearance();
        }
        if (std::isinf(clear)) return walk_end::exhausted;
        // The nearest side and those not much farther: one side a round would
        // take four times the rounds where cells are even.
        const double widen_within = 2 * clear;
        constexpr side sides[4] = {side::left, side::right, side::bottom, side::top};
        for (int k = 0; k < 4; ++k)
            if (beyond[k] <= widen_within)
                grid.scan_next_side(area, reach, sides[k], scan_cell, skip_block);
        clear = clearance();
        if (end_round(round, clear) < clear) return walk_end::settled;
    }
    return walk_end::out_of_rounds;
}

} // namespace tessaline::faces
