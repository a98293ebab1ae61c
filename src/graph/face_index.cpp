#include "face_index.h"

#include "band_edges.h"
#include "face_geometry.h"
#include "face_tolerances.h"
#include "outliers.h"
#include "packed_bounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace tessaline::faces {

face_index::face_index(const point_grid& grid, const front& faces, std::int32_t point_count)
    : front_(faces), xy_(grid.xy) {
    const std::int32_t bands = std::clamp<std::int32_t>(
        static_cast<std::int32_t>(std::ceil(std::sqrt(point_count / 8.0))), 1, 2048);
    // A few hundred points per band place the edges as well as all of them.
    const size_t most = 256 * static_cast<size_t>(bands);
    const auto& xy = grid.xy;
    const auto xs = sorted_sample(xy.size(), most, [&](size_t k) { return xy[k].x; });
    const auto ys = sorted_sample(xy.size(), most, [&](size_t k) { return xy[k].y; });
    col_band_ = band_lookup(band_edges(xs, grid.min_x, grid.max_x, bands));
    row_band_ = band_lookup(band_edges(ys, grid.min_y, grid.max_y, bands));
    if (!xs.empty()) outliers_ = find_outliers(xy, xs[xs.size() / 2], ys[ys.size() / 2]);
    cols_ = col_band_.count();
    rows_ = row_band_.count();
    for (std::int32_t col = 0; col < cols_; ++col)
        for (std::int32_t row = 0; row < rows_; ++row)
            add_bucket(col_band_.edges()[col], col_band_.edges()[col + 1], row_band_.edges()[row],
                       row_band_.edges()[row + 1], 0);
    rail_levels_ = std::bit_width(static_cast<std::uint32_t>(std::max(cols_, rows_)));
    blocker_edges_.reserve(most_blocker_edges); // entries are handed out by reference
    for (auto [set, bands] : {std::pair{&row_rails_, rows_}, std::pair{&col_rails_, cols_}}) {
        set->levels.assign(static_cast<size_t>(bands), 0);
        set->start.assign(static_cast<size_t>(bands) * rail_levels_, -1);
    }
}

face_index::face_box face_index::box_of(std::int32_t t) const {
    const front_triangle& tri = front_[t];
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::int32_t c : tri.corner) {
        x0 = std::min(x0, xy_[c].x);
        x1 = std::max(x1, xy_[c].x);
        y0 = std::min(y0, xy_[c].y);
        y1 = std::max(y1, xy_[c].y);
    }
    const double m = magnitude_margin(x0, x1, y0, y1);
    return {x0 - m, x1 + m, y0 - m, y1 + m, t};
}

void face_index::add_bucket(double x0, double x1, double y0, double y1, std::int32_t depth) {
    // A rectangle without width leaves every entry at step 0 on that axis.
    const double sx = x1 - x0 > 0 ? 65535 / (x1 - x0) : 0;
    const double sy = y1 - y0 > 0 ? 65535 / (y1 - y0) : 0;
    buckets_.push_back({x0,
                        x1,
                        y0,
                        y1,
                        std::isfinite(sx) ? sx : 0,
                        std::isfinite(sy) ? sy : 0,
                        {},
                        {},
                        -1,
                        depth,
                        64});
}

// The margin at a fraction f of the way is start + growth * f: the rounding
// of a crossing grows with its distance from the segment's start
// (face_tolerances.h). Walked by columns, x and y trade places.
template <class Visit>
bool face_index::walk_bands(const vector_2d& s0, const vector_2d& s1, const walk_margin& walk,
                            bool by_cols, Visit&& visit) const {
    const band_lookup& major = by_cols ? col_band_ : row_band_;
    const band_lookup& minor = by_cols ? row_band_ : col_band_;
    const double margin = walk.start, growth = walk.growth;
    const double ax = by_cols ? s0.y : s0.x, ay = by_cols ? s0.x : s0.y;
    const double dx = (by_cols ? static_cast<double>(s1.y) : static_cast<double>(s1.x)) - ax;
    const double dy = (by_cols ? static_cast<double>(s1.x) : static_cast<double>(s1.y)) - ay;
    const double ey = ay + dy;
    const std::int32_t band0 = major(std::min(ay - margin, ey - margin - growth));
    const std::int32_t band1 = major(std::max(ay + margin, ey + margin + growth));
    for (std::int32_t band = band0; band <= band1; ++band) {
        double f0 = 0, f1 = 1;
        if (band1 > band0 && std::fabs(dy) > growth) {
            // The part of the segment within its margin of this band: both
            // bounds are linear in f.
            const double b0 = major.edges()[band] - margin - ay;
            const double b1 = major.edges()[band + 1] + margin - ay;
            f0 = dy > 0 ? b0 / (dy + growth) : b1 / (dy - growth);
            f1 = dy > 0 ? b1 / (dy - growth) : b0 / (dy + growth);
            f0 = std::clamp(f0, 0.0, 1.0);
            f1 = std::clamp(f1, 0.0, 1.0);
            if (f0 > f1) std::swap(f0, f1);
        }
        const double xa = ax + f0 * dx, xb = ax + f1 * dx;
        const double ya = ay + f0 * dy, yb = ay + f1 * dy;
        const double m = margin + growth * f1;
        const double lo = std::min(xa, xb) - m, hi = std::max(xa, xb) + m;
        const double lo_major = std::min(ya, yb) - m, hi_major = std::max(ya, yb) + m;
        band_run run{band, minor(lo), minor(hi), lo, hi, lo_major, hi_major};
        if (by_cols) run = {band, run.from, run.to, lo_major, hi_major, lo, hi};
        if (visit(run)) return true;
    }
    return false;
}

void face_index::add_to_rail(bool by_cols, const band_run& run, const face_box& box) {
    const std::int32_t band = run.band, from = run.from, to = run.to;
    rail_set& set = by_cols ? col_rails_ : row_rails_;
    const band_lookup& major = by_cols ? col_band_ : row_band_;
    const band_lookup& minor = by_cols ? row_band_ : col_band_;
    // A run of 2^k to 2^(k+1) bands goes in the block of 2^k where it
    // starts, so that a segment meets it once; it reaches two blocks on.
    const int k = std::bit_width(static_cast<std::uint32_t>(to - from + 1)) - 1;
    const std::int32_t at = band * rail_levels_ + k;
    if (set.start[at] < 0) {
        set.start[at] = static_cast<std::int32_t>(set.cells.size());
        set.cells.resize(set.cells.size() + ((minor.count() + (1 << k) - 1) >> k), -1);
    }
    set.levels[band] |= 1u << k;
    const std::int32_t block = from >> k;
    std::int32_t& cell = set.cells[set.start[at] + block];
    if (cell < 0) {
        // Its bounds are those of the runs it can hold, for their packed bounds.
        cell = static_cast<std::int32_t>(buckets_.size());
        const double m0 = minor.edges()[block << k];
        const double m1 = minor.edges()[std::min((block + 3) << k, minor.count())];
        const double b0 = major.edges()[band], b1 = major.edges()[band + 1];
        if (by_cols)
            add_bucket(b0, b1, m0, m1, 0);
        else
            add_bucket(m0, m1, b0, b1, 0);
    }
    // A crossing in this band lies in the walk's part here: faces that wrap
    // a corner (between two axes, say) have boxes far larger than that.
    append_entry(cell, {std::max(box.x0, run.x0), std::min(box.x1, run.x1),
                        std::max(box.y0, run.y0), std::min(box.y1, run.y1), box.t});
}

template <class Visit>
bool face_index::along_rail(bool by_cols, std::int32_t band, std::int32_t from, std::int32_t to,
                            Visit&& visit) const {
    const rail_set& set = rails(by_cols);
    for (std::uint32_t left = set.levels[band]; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        const std::int32_t* cells = set.cells.data() + set.start[band * rail_levels_ + k];
        for (std::int32_t block = std::max(0, (from >> k) - 2); block <= to >> k; ++block)
            if (cells[block] >= 0 && visit(cells[block])) return true;
    }
    return false;
}

void face_index::add(std::int32_t t) {
    const front_triangle& tri = front_[t];
    if (static_cast<std::size_t>(t) >= seen_stamps_.size())
        seen_stamps_.resize(static_cast<std::size_t>(t) + 1, 0);
    sort_out_far_edges(t);
    const face_box entry = box_of(t);
    const double x0 = entry.x0, x1 = entry.x1, y0 = entry.y0, y1 = entry.y1;
    const std::int32_t bx0 = col_at(x0), bx1 = col_at(x1);
    const std::int32_t by0 = row_at(y0), by1 = row_at(y1);
    if ((bx1 - bx0 + 1) * (by1 - by0 + 1) <= 4) {
        // A small face: the few buckets under its bounds.
        for (std::int32_t bx = bx0; bx <= bx1; ++bx)
            for (std::int32_t by = by0; by <= by1; ++by)
                insert_entry(bx * rows_ + by, entry);
        return;
    }
    // A crossing lies on an edge, so a large face goes only into the buckets
    // its edges pass through: a long thin face does not fill every bucket
    // under its bounds.
    for (int j = 0; j < 3; ++j) {
        if (far_edges_[t] >> j & 1) continue;
        const vector_2d& s0 = xy_[tri.corner[j]];
        const vector_2d& s1 = xy_[tri.corner[j == 2 ? 0 : j + 1]];
        const walk_margin walk = walk_margin_of(s0, s1);
        // Walked across the axis it runs along, so that its long runs go on
        // rails.
        const double w = walk.start + walk.growth;
        const std::int32_t col_run =
            col_at(std::max(s0.x, s1.x) + w) - col_at(std::min(s0.x, s1.x) - w);
        const std::int32_t row_run =
            row_at(std::max(s0.y, s1.y) + w) - row_at(std::min(s0.y, s1.y) - w);
        const bool by_cols = row_run > col_run;
        walk_bands(s0, s1, walk, by_cols, [&](const band_run& run) {
            if (run.to - run.from >= (1 << rail_from_level) - 1)
                add_to_rail(by_cols, run, entry);
            else
                for (std::int32_t other = run.from; other <= run.to; ++other)
                    insert_entry(by_cols ? run.band * rows_ + other : other * rows_ + run.band,
                                 entry);
            return false;
        });
    }
}

void face_index::sort_out_far_edges(std::int32_t t) {
    if (far_edges_.size() <= static_cast<size_t>(t)) far_edges_.resize(static_cast<size_t>(t) + 1);
    const std::int32_t* corner = front_[t].corner;
    for (int j = 0; j < 3; ++j) {
        const vector_2d& s = xy_[corner[j]];
        if (s == vector_2d{} || !lost_against(xy_[corner[j == 2 ? 0 : j + 1]], s)) continue;
        auto group = std::find_if(far_starts_.begin(), far_starts_.end(),
                                  [&](const far_start& g) { return g.s == s; });
        if (group == far_starts_.end()) {
            if (far_starts_.size() == most_far_starts) continue; // walked as any other edge
            group = far_starts_.insert(far_starts_.end(), {s, {}});
        }
        if (group->faces.empty() || group->faces.back() != t) group->faces.push_back(t);
        far_edges_[t] |= static_cast<std::uint8_t>(1u << j);
    }
}

double face_index::margin_at(const bucket_node& b, double rect, const vector_2d& s,
                             const walk_margin& walk) {
    // A point of the segment near the bucket is no farther from s than the
    // bucket's farthest corner (but for the margin itself: a billionth of it,
    // well inside the margin's slack).
    double farthest = 0;
    for (double x : {b.x0, b.x1})
        for (double y : {b.y0, b.y1})
            farthest = std::max(farthest, std::fabs(x - s.x) + std::fabs(y - s.y));
    const double along = std::min(farthest + 2 * rect, walk.length);
    return rect + walk.start + face_tolerance::filter_margin * along;
}

bool face_index::edge_meets(std::int32_t t, const bucket_node& b) const {
    const std::int32_t* corner = front_[t].corner;
    const double rect = rect_margin(b);
    for (int j = 0; j < 3; ++j) {
        if (far_edges_[t] >> j & 1) continue;
        const vector_2d& s0 = xy_[corner[j]];
        const vector_2d& s1 = xy_[corner[j == 2 ? 0 : j + 1]];
        const double m = margin_at(b, rect, s0, walk_margin_of(s0, s1));
        if (segment_meets_rect(s0.x, s0.y, s1.x, s1.y, b.x0 - m, b.x1 + m, b.y0 - m, b.y1 + m))
            return true;
    }
    return false;
}

void face_index::insert_entry(std::int32_t node, const face_box& box) {
    if (buckets_[node].first_child >= 0) {
        // Only children under the face's bounds can meet it; when those are
        // few, they all take it (as the top grid does), else only those its
        // edges pass through.
        const std::int32_t first = buckets_[node].first_child;
        const double margin = rect_margin(buckets_[node]);
        std::int32_t under[16];
        std::int32_t count = 0;
        for (std::int32_t k = 0; k < 16; ++k) {
            const bucket_node& child = buckets_[first + k];
            if (child.x0 - margin <= box.x1 && child.x1 + margin >= box.x0 &&
                child.y0 - margin <= box.y1 && child.y1 + margin >= box.y0)
                under[count++] = first + k;
        }
        if (count > 4) {
            std::int32_t met = 0;
            for (std::int32_t k = 0; k < count; ++k)
                if (edge_meets(box.t, buckets_[under[k]])) under[met++] = under[k];
            // A face as large as the bucket stays with it rather than fill
            // many small buckets below (a long thin face along a crowded
            // curve would fill thousands).
            if (met > 4) {
                append_entry(node, box);
                return;
            }
            count = met;
        }
        for (std::int32_t k = 0; k < count; ++k)
            insert_entry(under[k], box);
        return;
    }
    append_entry(node, box);
    if (!splits_held_) split_crowded(node);
}

void face_index::append_entry(std::int32_t node, const face_box& box) {
    bucket_node& b = buckets_[node];
    const std::uint64_t bounds =
        pack_steps(steps_below(box.x0, b.x0, b.scale_x), steps_above(box.x1, b.x0, b.scale_x),
                   steps_below(box.y0, b.y0, b.scale_y), steps_above(box.y1, b.y0, b.scale_y));
    // Two edges of one face often pass the same bucket: one entry holds both
    // (the bounds differ on rails only).
    if (!b.faces.empty() && b.faces.back() == box.t) {
        b.bounds[b.faces.size() - 1] = union_steps(b.bounds[b.faces.size() - 1], bounds);
        return;
    }
    // Kept a multiple of 8 words long, so that boxes are read 8 at a time.
    if (b.faces.size() % 8 == 0) b.bounds.resize(b.faces.size() + 8);
    b.bounds[b.faces.size()] = bounds;
    b.faces.push_back(box.t);
}

void face_index::split_crowded(std::int32_t node) {
    // Crowded points make crowded buckets; a full one splits in 4 x 4 so that
    // a crossing test still looks at a few triangles only.
    const auto count = static_cast<std::int32_t>(buckets_[node].faces.size());
    if (count <= buckets_[node].split_above) return;
    const double x0 = buckets_[node].x0, x1 = buckets_[node].x1, y0 = buckets_[node].y0,
                 y1 = buckets_[node].y1;
    const std::int32_t depth = buckets_[node].depth;
    // Splitting stops where the rectangle is as fine as 32-bit coordinates go.
    const double fine = face_tolerance::finest_bucket *
                        (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
    if (depth >= 16 || !(x1 - x0 > fine) || !(y1 - y0 > fine)) return;
    std::vector<std::int32_t> faces = std::move(buckets_[node].faces);
    std::vector<std::uint64_t> bounds = std::move(buckets_[node].bounds);
    buckets_[node].faces = {};
    buckets_[node].bounds = {};
    const auto first = static_cast<std::int32_t>(buckets_.size());
    const double w = (x1 - x0) / 4, h = (y1 - y0) / 4;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            add_bucket(x0 + i * w, x0 + (i + 1) * w, y0 + j * h, y0 + (j + 1) * h, depth + 1);
    buckets_[node].first_child = first;
    // Entries only grow as the triangles are handed down, so a split that
    // fails is given up as soon as it has too many.
    const std::size_t most_entries = 3 * faces.size();
    auto entries = [&] {
        std::size_t n = 0;
        for (std::int32_t k = 0; k < 16; ++k)
            n += buckets_[first + k].faces.size();
        return n;
    };
    splits_held_ = true;
    bool too_many = false;
    for (std::int32_t t : faces) {
        insert_entry(node, box_of(t));
        if (entries() > most_entries) {
            too_many = true;
            break;
        }
    }
    splits_held_ = false;
    if (too_many) {
        // Faces long against the new buckets (a fan of thin ones, or chords
        // along a crowded curve) do not come apart however fine the split,
        // they only fill more buckets; the bucket stays whole, and tries
        // again once it has twice as many.
        buckets_.resize(static_cast<std::size_t>(first));
        bucket_node& b = buckets_[node];
        b.first_child = -1;
        b.faces = std::move(faces);
        b.bounds = std::move(bounds);
        b.split_above = 2 * count;
        return;
    }
    for (std::int32_t k = 0; k < 16; ++k)
        split_crowded(first + k);
}

// One call of segments_free: the segments P-C and Q-C, both tested in one
// pass over the buckets under them.
class face_index::crossing_query {
  public:
    crossing_query(face_index& index, const vector_2d& p, const vector_2d& q, const vector_2d& c)
        : ix_(index), c_(c), segs_{make(p), make(q)} {
        for (const segment& sg : segs_)
            if (!sg.crosses_nothing) {
                reach_.x0 = std::min(reach_.x0, sg.x0);
                reach_.x1 = std::max(reach_.x1, sg.x1);
                reach_.y0 = std::min(reach_.y0, sg.y0);
                reach_.y1 = std::max(reach_.y1, sg.y1);
            }
        if (++ix_.seen_generation_ == 0) {
            std::fill(ix_.seen_stamps_.begin(), ix_.seen_stamps_.end(), 0);
            ix_.seen_generation_ = 1;
        }
    }

    // Whether a face with an edge from a far point blocks: tested whole
    // where a segment starts at a point not lost against that far point.
    bool blocked_by_far_start();
    // The leaves under the candidate and under the edge's ends, looked at
    // first and skipped after: a blocked candidate is most often walled in
    // right around itself or right at the edge, which ends most blocked
    // tests at once, however long the segments are.
    bool blocked_at_ends();
    bool blocked_in_tree(std::int32_t root);
    // The top buckets and rail blocks that can hold a crossing: true when
    // tree(bucket) or rail(bucket) finds a face in one of them that blocks.
    template <class Tree, class Rail> bool under_segments(Tree&& tree, Rail&& rail) const;
    // Whether a face in the bucket blocks; `part`, where given, is the part
    // of the segments' bounds that can meet a crossing in the bucket.
    bool blocked_in_leaf(const bucket_node& b, const band_run* part = nullptr);

  private:
    struct segment {
        const vector_2d* a;
        double dx, dy, x0, x1, y0, y1; // bounds with the margin at the far end
        walk_margin walk;
        // Seen from a far point, every other point's offset may round to
        // the same: the segment then crosses nothing, and its walk, as wide
        // as its magnitude, is not taken.
        bool crosses_nothing;
    };
    segment make(const vector_2d& a) const {
        const double ax = a.x, ay = a.y, cx = c_.x, cy = c_.y;
        const double dx = cx - ax, dy = cy - ay;
        const walk_margin walk = walk_margin_of(a, c_);
        const double widest = walk.start + walk.growth;
        return {&a,
                dx,
                dy,
                std::min(ax, cx) - widest,
                std::max(ax, cx) + widest,
                std::min(ay, cy) - widest,
                std::max(ay, cy) + widest,
                walk,
                sees_all_as_one(ix_.outliers_, a, dx, dy)};
    }
    bool crosses(std::int32_t t, int which) const {
        const segment& sg = segs_[which];
        if (sg.crosses_nothing) return false;
        return segment_crosses_triangle(ix_.xy_.data(), ix_.front_[t].corner, *sg.a, sg.dx, sg.dy);
    }
    // Whether a segment passes through a bucket (with the margin): the box
    // alone would take every bucket along a long slanting segment.
    bool overlaps(const bucket_node& b) const {
        const double rect = rect_margin(b);
        // A segment's margin here is at most rect plus its own, which reach_
        // holds (up to the rounding of those sums, far inside the margins'
        // slack): a bucket clear of reach_ is met by neither segment. Short
        // segments clear most children of a split bucket this way, without
        // working out margins.
        if (b.x0 - 2 * rect > reach_.x1 || b.x1 + 2 * rect < reach_.x0 ||
            b.y0 - 2 * rect > reach_.y1 || b.y1 + 2 * rect < reach_.y0)
            return false;
        for (const segment& sg : segs_) {
            if (sg.crosses_nothing) continue;
            const double m = margin_at(b, rect, *sg.a, sg.walk);
            if (segment_meets_rect(sg.a->x, sg.a->y, c_.x, c_.y, b.x0 - m, b.x1 + m, b.y0 - m,
                                   b.y1 + m))
                return true;
        }
        return false;
    }
    bool tested_first(std::int32_t node) const {
        return node == first_leaves_[0] || node == first_leaves_[1] || node == first_leaves_[2];
    }
    // Whether the triangle was tested in this call already; marks it if not.
    bool seen(std::int32_t t);
    bool remember_blocker(std::int32_t t);

    face_index& ix_;
    const vector_2d& c_;
    const segment segs_[2];
    // The bounds of the segments that can cross, with their margins; empty
    // when neither can.
    struct {
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    } reach_;
    std::int32_t first_leaves_[3] = {-1, -1, -1};
};

bool face_index::blocked_by_blocker(const vector_2d& p, const vector_2d& q, const vector_2d& c) {
    // Triangles that blocked this edge's earlier candidates block most of
    // the later ones as well: all the points behind a wall at the edge.
    // Tested before a query is set up, which most of these candidates then
    // do not need. (A segment that sees every point as one crosses nothing
    // here either: its side products are all zero.)
    const double cx = c.x, cy = c.y;
    for (std::int32_t k = 0; k < blocker_count_; ++k) {
        const std::int32_t* corner = front_[blockers_[k]].corner;
        if (segment_crosses_triangle(xy_.data(), corner, p, cx - p.x, cy - p.y) ||
            segment_crosses_triangle(xy_.data(), corner, q, cx - q.x, cy - q.y)) {
            std::rotate(blockers_, blockers_ + k, blockers_ + k + 1);
            ++blocked_tests_;
            return true;
        }
    }
    return false;
}

bool face_index::crossing_query::blocked_by_far_start() {
    for (const far_start& group : ix_.far_starts_) {
        bool tested = false;
        for (const segment& sg : segs_)
            tested |= !sg.crosses_nothing && !lost_against(*sg.a, group.s);
        if (!tested) continue;
        for (std::int32_t t : group.faces)
            if (!seen(t) && (crosses(t, 0) || crosses(t, 1))) return remember_blocker(t);
    }
    return false;
}

bool face_index::crossing_query::remember_blocker(std::int32_t t) {
    ++ix_.blocked_tests_;
    ix_.blocker_count_ = std::min<std::int32_t>(ix_.blocker_count_ + 1, max_blockers);
    std::rotate(ix_.blockers_, ix_.blockers_ + ix_.blocker_count_ - 1,
                ix_.blockers_ + ix_.blocker_count_);
    ix_.blockers_[0] = t;
    return true;
}

bool face_index::crossing_query::seen(std::int32_t t) {
    std::uint32_t& stamp = ix_.seen_stamps_[static_cast<std::size_t>(t)];
    if (stamp == ix_.seen_generation_) return true;
    stamp = ix_.seen_generation_;
    return false;
}

bool face_index::crossing_query::blocked_in_leaf(const bucket_node& b, const band_run* part) {
    // The segments' bounds in the bucket's steps; on a rail, only their
    // share of the part, where a crossing in this band lies.
    std::uint64_t limit[2];
    for (int k = 0; k < 2; ++k) {
        const segment& sg = segs_[k];
        const double x0 = part ? std::max(sg.x0, part->x0) : sg.x0;
        const double x1 = part ? std::min(sg.x1, part->x1) : sg.x1;
        const double y0 = part ? std::max(sg.y0, part->y0) : sg.y0;
        const double y1 = part ? std::min(sg.y1, part->y1) : sg.y1;
        limit[k] = query_limit(x0, x1, y0, y1, b.x0, b.y0, b.scale_x, b.scale_y);
    }
    const bool on_rail = part != nullptr;
    const auto size = static_cast<std::int32_t>(b.faces.size());
    for (std::int32_t chunk = 0; chunk < size; chunk += 64) {
        // The boxes are tested without branches; most meet neither segment.
        std::uint64_t meets[2];
        meeting(b.bounds.data() + chunk, std::min(64, size - chunk), limit, meets);
        for (int k = 0; k < 2; ++k)
            if (segs_[k].crosses_nothing) meets[k] = 0;
        for (std::uint64_t left = meets[0] | meets[1]; left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            const std::int32_t t = b.faces[chunk + k];
            // A triangle seen once has been tested against both segments
            // already: in a bucket, its box (the same in every bucket) met
            // those it was not tested against. On a rail the box is that of
            // one edge's part, so it is tested against both.
            if (seen(t)) continue;
            if (((on_rail || (meets[0] >> k & 1)) && crosses(t, 0)) ||
                ((on_rail || (meets[1] >> k & 1)) && crosses(t, 1)))
                return remember_blocker(t);
        }
    }
    return false;
}

bool face_index::crossing_query::blocked_at_ends() {
    // Behind a wall, a blocker at the edge is worth more than one at the
    // candidate: it blocks the next candidates too.
    const bool walled = ix_.walled_in();
    const vector_2d* ends[3] = {walled ? segs_[0].a : &c_, segs_[1].a, walled ? &c_ : segs_[0].a};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t node = ix_.leaf_under(*ends[k]);
        if (tested_first(node)) continue;
        if (blocked_in_leaf(ix_.buckets_[node])) return true;
        first_leaves_[k] = node;
    }
    return false;
}

bool face_index::crossing_query::blocked_in_tree(std::int32_t root) {
    const auto& buckets = ix_.buckets_;
    if (buckets[root].first_child < 0) return !tested_first(root) && blocked_in_leaf(buckets[root]);
    std::vector<std::int32_t>& stack = ix_.node_stack_;
    stack.assign(1, root);
    while (!stack.empty()) {
        const std::int32_t index = stack.back();
        const bucket_node& b = buckets[index];
        stack.pop_back();
        if (b.first_child < 0) {
            if (!tested_first(index) && blocked_in_leaf(b)) return true;
            continue;
        }
        if (!b.faces.empty() && blocked_in_leaf(b)) return true; // the bucket's own large faces
        for (std::int32_t k = 15; k >= 0; --k)
            if (overlaps(buckets[b.first_child + k])) stack.push_back(b.first_child + k);
    }
    return false;
}

template <class Tree, class Rail>
bool face_index::crossing_query::under_segments(Tree&& tree, Rail&& rail) const {
    // A crossing point lies on a segment and in the triangle's bounds, so
    // only buckets under the segments (with a margin for rounding) matter.
    const face_index& ix = ix_;
    const double x0 = reach_.x0, x1 = reach_.x1, y0 = reach_.y0, y1 = reach_.y1;
    if (!(x0 <= x1)) return false;
    const std::int32_t col0 = ix.col_at(x0), col1 = ix.col_at(x1);
    const std::int32_t row0 = ix.row_at(y0), row1 = ix.row_at(y1);
    if ((col1 - col0 + 1) * (row1 - row0 + 1) <= 9) {
        // Short segments: the few buckets under both are cheaper than bands.
        for (std::int32_t col = col0; col <= col1; ++col)
            for (std::int32_t row = row0; row <= row1; ++row)
                if (tree(col * ix.rows_ + row)) return true;
        const band_run all{0, 0, 0, x0, x1, y0, y1};
        auto in_all = [&](std::int32_t cell) { return rail(cell, all); };
        for (std::int32_t row = row0; row <= row1; ++row)
            if (ix.along_rail(false, row, col0, col1, in_all)) return true;
        for (std::int32_t col = col0; col <= col1; ++col)
            if (ix.along_rail(true, col, row0, row1, in_all)) return true;
        return false;
    }
    // The crossing point lies in a band that the face's walk and the
    // segment's both cover, by rows and by columns alike.
    for (const segment& sg : segs_) {
        if (sg.crosses_nothing) continue;
        auto by_rows = [&](const band_run& run) {
            if (ix.along_rail(false, run.band, run.from, run.to,
                              [&](std::int32_t cell) { return rail(cell, run); }))
                return true;
            for (std::int32_t col = run.from; col <= run.to; ++col)
                if (tree(col * ix.rows_ + run.band)) return true;
            return false;
        };
        if (ix.walk_bands(*sg.a, c_, sg.walk, false, by_rows)) return true;
        auto by_cols = [&](const band_run& run) {
            return ix.along_rail(true, run.band, run.from, run.to,
                                 [&](std::int32_t cell) { return rail(cell, run); });
        };
        if (!ix.col_rails_.cells.empty() && ix.walk_bands(*sg.a, c_, sg.walk, true, by_cols))
            return true;
    }
    return false;
}

bool face_index::segments_free(const vector_2d& p, const vector_2d& q, const vector_2d& c) {
    if (blocked_by_blocker(p, q, c)) return false;
    crossing_query query(*this, p, q, c);
    if (query.blocked_at_ends() || query.blocked_by_far_start()) return false;
    return !query.under_segments([&](std::int32_t node) { return query.blocked_in_tree(node); },
                                 [&](std::int32_t cell, const band_run& run) {
                                     return query.blocked_in_leaf(buckets_[cell], &run);
                                 });
}

std::int32_t face_index::leaf_under(const vector_2d& v) const {
    std::int32_t node = col_at(v.x) * rows_ + row_at(v.y);
    while (buckets_[node].first_child >= 0) {
        const bucket_node& b = buckets_[node];
        const std::int32_t i = clamped_index(v.x - b.x0, (b.x1 - b.x0) / 4, 4);
        const std::int32_t j = clamped_index(v.y - b.y0, (b.y1 - b.y0) / 4, 4);
        node = b.first_child + i * 4 + j;
    }
    return node;
}

const face_index::blocker_edges& face_index::edges_of_blocker(std::int32_t t, const vector_2d& p,
                                                              const vector_2d& q) {
    for (const blocker_edges& known : blocker_edges_)
        if (known.t == t) return known;
    // Blockers come and go in a few slots: the oldest entry makes room.
    if (blocker_edges_.size() < most_blocker_edges) blocker_edges_.emplace_back();
    blocker_edges& entry = blocker_edges_[next_blocker_edges_];
    next_blocker_edges_ = (next_blocker_edges_ + 1) % most_blocker_edges;
    entry.t = t;
    const std::int32_t* corner = front_[t].corner;
    for (int j = 0; j < 3; ++j) {
        const vector_2d& s = xy_[corner[j]];
        const vector_2d& e = xy_[corner[j == 2 ? 0 : j + 1]];
        entry.from[0][j] = edge_seen_from(p, s, e);
        entry.from[1][j] = edge_seen_from(q, s, e);
    }
    return entry;
}

bool face_index::box_blocked(const float* b, const vector_2d& p, const vector_2d& q) {
    // Every point C of the box is blocked when one edge of a built face
    // crosses A -> C for every C in it, A one end of the searched edge; the
    // faces tried are the blockers, after the edge that blocked the last box.
    // Each blocker's edges are seen from both ends once an edge.
    if (box_hint_.t >= 0 &&
        box_crosses(b, edges_of_blocker(box_hint_.t, p, q).from[box_hint_.from_q][box_hint_.edge]))
        return true;
    for (bool from_q : {false, true})
        for (std::int32_t k = 0; k < blocker_count_; ++k) {
            const blocker_edges& edges = edges_of_blocker(blockers_[k], p, q);
            for (int j = 0; j < 3; ++j)
                if (box_crosses(b, edges.from[from_q][j])) {
                    box_hint_ = {blockers_[k], j, from_q};
                    return true;
                }
        }
    return false;
}

} // namespace tessaline::faces
