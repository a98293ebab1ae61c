// The built faces in a tree of buckets, for the crossing test of a candidate,
// and the faces that blocked the edge being searched.
#pragma once

#include "band_edges.h"
#include "declaration.h"
#include "face_geometry.h"
#include "front_triangle.h"
#include "outliers.h"
#include "point_grid.h"

#include <cstdint>
#include <vector>

namespace tessaline::faces {

class face_index {
  public:
    // Buckets over the grid's extent for about point_count points; reads the
    // corners from the front and the grid as faces are added.
    face_index(const point_grid& grid, const front& faces, std::int32_t point_count);

    // Indexes face t of the front.
    void add(std::int32_t t);
    // Whether P-C and Q-C properly cross no built edge. Faces that block a
    // candidate are remembered: they block most of the edge's later ones.
    bool segments_free(const vector_2d& p, const vector_2d& q, const vector_2d& c);
    // Whether a remembered blocker blocks every point within the bounds.
    bool box_blocked(const float* bounds, const vector_2d& p, const vector_2d& q);
    // Past this many blocked candidates the edge looks out from behind a wall,
    // and whole cells and point groups are checked against its blockers first.
    bool walled_in() const { return blocked_tests_ >= walled_in_after; }
    // Forgets the blockers: a new edge is searched.
    void next_edge() {
        blocker_count_ = 0;
        blocked_tests_ = 0;
        box_hint_ = {};
        blocker_edges_.clear();
        next_blocker_edges_ = 0;
    }

  private:
    // A triangle and its bounds widened by their margin, as it is handed to
    // the buckets.
    struct face_box {
        double x0, x1, y0, y1;
        std::int32_t t;
    };
    // A bucket covers a rectangle; a crowded one splits into 16 children.
    // A leaf lists its triangles, a split bucket those as large as itself,
    // with their bounds packed in steps of the rectangle (packed_bounds.h).
    struct bucket_node {
        double x0, x1, y0, y1;
        double scale_x, scale_y;           // steps per unit
        std::vector<std::uint64_t> bounds; // its triangles: packed bounds
        std::vector<std::int32_t> faces;   // and the triangles
        std::int32_t first_child;          // -1 for a leaf
        std::int32_t depth;
        std::int32_t split_above; // a leaf splits when it holds more triangles
    };
    // Faces with an edge from a far point s to a point lost against it
    // (lost_against): against a segment from any point lost against s too,
    // that edge's crossing numerator is exactly zero, and walking it would
    // take every bucket near the lost points. Such an edge is not walked;
    // its faces are tested whole by segments from other points.
    struct far_start {
        vector_2d s;
        std::vector<std::int32_t> faces;
    };
    static constexpr std::size_t most_far_starts = 16;
    static constexpr std::int32_t max_blockers = 8;
    // The search tests the nearest candidates only, so a few blocked ones
    // already mark an edge behind a wall.
    static constexpr std::int32_t walled_in_after = 8;

    class crossing_query;

    // Whether a remembered blocker blocks P-C or Q-C; it moves to the front.
    bool blocked_by_blocker(const vector_2d& p, const vector_2d& q, const vector_2d& c);

    // Faces whose edge runs across many bands of one axis within a band of
    // the other are listed once per run, in a block of 2^k bands (k the
    // run's size) on that band's rail, not in every bucket they pass: a
    // segment along the run then meets each face once, not in every bucket.
    // Rails of a row band hold level runs, of a column band upright ones.
    struct rail_set {
        std::vector<std::uint32_t> levels; // by band: bit k where blocks of 2^k hold faces
        std::vector<std::int32_t> start;   // by band and level: its first block in cells, or -1
        std::vector<std::int32_t> cells;   // the bucket of a block, or -1
    };
    static constexpr std::int32_t rail_from_level = 2; // runs of 4 bands and more
    // A band of a walk: the run of the other axis's bands from..to within
    // it, and the bounds of the walk's part there.
    struct band_run {
        std::int32_t band, from, to;
        double x0, x1, y0, y1;
    };

    face_box box_of(std::int32_t t) const;
    // The bands a segment passes, widened by its margin, band by band of the
    // rows (or of the columns): visit(run) gets each band's band_run, and
    // stops the walk by returning true.
    template <class Visit>
    bool walk_bands(const vector_2d& s0, const vector_2d& s1, const walk_margin& walk, bool by_cols,
                    Visit&& visit) const;
    const rail_set& rails(bool by_cols) const { return by_cols ? col_rails_ : row_rails_; }
    // Lists the face on the band's rail, with the bounds of the run's part.
    void add_to_rail(bool by_cols, const band_run& run, const face_box& box);
    // The rail blocks of a band that can hold runs meeting from..to; stops
    // where visit(bucket) returns true.
    template <class Visit>
    bool along_rail(bool by_cols, std::int32_t band, std::int32_t from, std::int32_t to,
                    Visit&& visit) const;
    // Registers face t's edges that leave a far point for a point lost
    // against it, in the far point's group.
    void sort_out_far_edges(std::int32_t t);
    void add_bucket(double x0, double x1, double y0, double y1, std::int32_t depth);
    void insert_entry(std::int32_t node, const face_box& box);
    void append_entry(std::int32_t node, const face_box& box);
    void split_crowded(std::int32_t node);
    bool edge_meets(std::int32_t t, const bucket_node& bucket) const;
    // The margin at bucket b (whose own rounding is rect) of a walk from s.
    static double margin_at(const bucket_node& b, double rect, const vector_2d& s,
                            const walk_margin& walk);
    // The rounding of a bucket's own corners, computed from its parent's.
    static double rect_margin(const bucket_node& b) {
        return magnitude_margin(b.x0, b.x1, b.y0, b.y1);
    }
    std::int32_t leaf_under(const vector_2d& v) const;
    // Column and row of the top grid at a coordinate, the outer ones taking
    // everything beyond the extent.
    std::int32_t col_at(double x) const { return col_band_(x); }
    std::int32_t row_at(double y) const { return row_band_(y); }

    const front& front_;
    const std::vector<vector_2d>& xy_;
    // The top grid's column and row edges, first and last at the extent:
    // laid at quantiles of the points, so that crowded regions get as many
    // buckets as their share of the points wherever far points stretch the
    // extent.
    band_lookup col_band_, row_band_;
    outliers outliers_{};
    std::vector<far_start> far_starts_;
    std::vector<std::uint8_t> far_edges_; // by face: bit j for an edge in a group
    std::int32_t cols_ = 1, rows_ = 1;
    std::vector<bucket_node> buckets_; // the top grid first, col * rows + row
    rail_set row_rails_, col_rails_;
    std::int32_t rail_levels_ = 1;
    std::vector<std::int32_t> node_stack_;
    bool splits_held_ = false; // while a split hands its triangles to the new buckets
    // A triangle sits in several buckets and is tested once a call: each
    // triangle's stamp is the number of the last call that tested it, so
    // nothing needs clearing between calls (4 bytes a face).
    std::vector<std::uint32_t> seen_stamps_;
    std::uint32_t seen_generation_ = 0;
    // Triangles that blocked candidates of the edge being searched, latest
    // first, and how many candidates of it were found blocked.
    std::int32_t blockers_[max_blockers] = {};
    std::int32_t blocker_count_ = 0;
    std::int32_t blocked_tests_ = 0;
    // The edge of a built face that blocked the last blocked box, and the
    // end of the searched edge it blocked it from: the next boxes mostly lie
    // in the same shadow.
    struct box_blocker {
        std::int32_t t = -1;
        int edge = 0;
        bool from_q = false;
    } box_hint_;
    // A blocker's edges as the searched edge's ends see them, for the boxes
    // tested against it: from[0] from P, from[1] from Q.
    struct blocker_edges {
        std::int32_t t = -1;
        edge_from_point from[2][3];
    };
    static constexpr std::size_t most_blocker_edges = 2 * max_blockers;
    std::vector<blocker_edges> blocker_edges_;
    std::size_t next_blocker_edges_ = 0;
    const blocker_edges& edges_of_blocker(std::int32_t t, const vector_2d& p, const vector_2d& q);
};

} // namespace tessaline::faces
