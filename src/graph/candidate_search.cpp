#include "candidate_search.h"

#include "search_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaline::faces {

candidate_search::candidate_search(const point_grid& grid, face_index& faces)
    : grid_(grid), faces_(faces), scan_buffer_(point_grid::crowded_cell) {}

class candidate_search::edge_search {
  public:
    edge_search(candidate_search& owner, const edge_frame& edge)
        : s_(owner), grid_(owner.grid_), faces_(owner.faces_), edge_(edge),
          literal_start_(
              owner.grid_.literal.start(edge.mx, edge.my, owner.grid_.min_x, owner.grid_.min_y)),
          best_distance_(owner.grid_.far_distance) {}

    std::int32_t run() {
        s_.candidates_.clear();
        s_.nodes_.clear();
        auto scan = [this](std::int32_t col, std::int32_t row) { scan_cell(col, row); };
        auto skip = [this](const float* bounds) { return skip_block(bounds); };
        auto end_round = [this](int, double clearance) {
            clearance_ = clearance;
            settle();
            return best_distance_;
        };
        if (walk_sides(grid_, edge_, std::numeric_limits<int>::max(), scan, skip, end_round) !=
            walk_end::settled) {
            clearance_ = INFINITY; // every cell that can hold a candidate was searched
            settle();
        }
        return best_;
    }

  private:
    // The nearest first; among equal distances the one the literal search
    // hands out first.
    bool before(const queued& a, const queued& b) const {
        return a.distance < b.distance ||
               (a.distance == b.distance && grid_.literal_before(a.index, b.index, literal_start_));
    }
    // Heap order of points: the first on top.
    auto later() const {
        return [this](const queued& a, const queued& b) { return before(b, a); };
    }
    // Heap order of tree nodes: the nearest on top, then handout order.
    static bool node_later(const queued& a, const queued& b) {
        return a.distance > b.distance || (a.distance == b.distance && a.key > b.key);
    }
    // Whether a point at distance d would come before the best so far.
    bool beats_best(double d, std::int32_t rank) const {
        return d < best_distance_ || (d == best_distance_ && best_ >= 0 &&
                                      grid_.literal_before(rank, best_, literal_start_));
    }
    // Whether a point within the bounds may be a candidate before the best
    // so far.
    bool may_hold_candidate(const float* b) const {
        return edge_.may_be_outside(b) && (best_ < 0 || edge_.nearest(b) <= best_distance_);
    }

    void offer_node(std::int32_t node, std::uint32_t cell_order);
    void scan_cell(std::int32_t col, std::int32_t row);
    // Appends those of `count` points (rank_at(0) .. rank_at(count - 1)) on
    // the outer side no farther than the best so far.
    template <class RankAt>
    void offer_points(std::int32_t count, RankAt rank_at, std::uint32_t cell_order);
    bool skip_block(const float* bounds) const;
    bool try_candidate(const queued& c);
    // Tests the candidates found so far nearest first, as long as no point
    // outside the searched cells can come before them: those nearer than
    // the clearance. The others wait for later rounds, which may find nearer
    // ones: a cell long along a thin arm holds points far past the distance
    // the search settles at.
    void settle();
    // Points scanned since the last call, and waiting ones the clearance has
    // passed, enter the heap; the others wait unordered behind it. Most never
    // come near enough to be tested, and a heap would order them all.
    void admit();
    // Removes candidate k, of the heap or of those waiting.
    queued take(std::size_t k);
    // Opens a node of a crowded cell's tree: its children, or its points.
    void expand(const queued& node);

    candidate_search& s_;
    const point_grid& grid_;
    face_index& faces_;
    const edge_frame& edge_;
    const std::pair<std::int32_t, std::int32_t> literal_start_;
    std::int32_t best_ = -1;
    double best_distance_;
    // Candidates are tested nearest first; in that order the crossing test
    // runs only where it can decide the result.
    std::uint32_t order_ = 0; // cells scanned
    // candidates_: the heap up to heaped_, then those waiting up to
    // waiting_end_, then those scan_cell appended since.
    std::size_t heaped_ = 0, waiting_end_ = 0;
    double waiting_min_ = INFINITY; // no waiting candidate is nearer
    double clearance_ = 0;          // the last round's: no point nearer is unscanned
    // Tests of points past the clearance while none is found (settle).
    static constexpr int most_probes = 4;
    int probes_left_ = most_probes;
};

void candidate_search::edge_search::offer_node(std::int32_t node, std::uint32_t cell_order) {
    const point_node& nd = grid_.nodes[node];
    if (!edge_.may_be_outside(nd.bounds)) return;
    const double d = edge_.nearest(nd.bounds);
    if (!(d <= best_distance_)) return;
    s_.nodes_.push_back({d, cell_order, node});
    std::push_heap(s_.nodes_.begin(), s_.nodes_.end(), node_later);
}

void candidate_search::edge_search::scan_cell(std::int32_t col, std::int32_t row) {
    const std::int32_t cell = grid_.cell_index(col, row);
    const std::uint32_t cell_order = order_++;
    const std::int32_t begin = grid_.cell_start[cell], end = grid_.cell_start[cell + 1];
    if (begin == end) return;
    const float* b = grid_.bounds_of_cell(cell);
    if (!may_hold_candidate(b)) return;
    if (faces_.walled_in() && faces_.box_blocked(b, edge_.p, edge_.q)) return;
    // Crowded cells are searched through a tree of their points; so is one
    // that starts past the clearance: most of its points lie past where the
    // search settles, as around an empty disc inside a ring of points.
    if (end - begin > point_grid::crowded_cell ||
        (end - begin > point_grid::tree_cell && edge_.nearest(b) >= clearance_)) {
        offer_node(grid_.cell_tree[begin], cell_order);
        return;
    }
    offer_points(
        end - begin, [begin](std::int32_t k) { return begin + k; }, cell_order);
}

template <class RankAt>
void candidate_search::edge_search::offer_points(std::int32_t count, RankAt rank_at,
                                                 std::uint32_t cell_order) {
    // Without branches: about half of the points lie on the inner side,
    // which a branch would guess wrong half of the time.
    if (s_.scan_buffer_.size() < static_cast<std::size_t>(count))
        s_.scan_buffer_.resize(static_cast<std::size_t>(count));
    queued* out = s_.scan_buffer_.data();
    const vector_2d* pts = grid_.xy.data();
    const double mx = edge_.mx, my = edge_.my, ax = edge_.ax, ay = edge_.ay;
    const double px = edge_.p.x, py = edge_.p.y;
    const double limit = best_distance_;
    const std::uint64_t key = static_cast<std::uint64_t>(cell_order) << 32;
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t id = rank_at(k);
        const double cx = pts[id].x, cy = pts[id].y;
        const double dx = cx - mx, dy = cy - my;
        const double d = std::sqrt(dx * dx + dy * dy);
        out[kept] = {d, key | static_cast<std::uint32_t>(id), id};
        kept += (ax * (cy - py) - ay * (cx - px) > 0) & (d <= limit);
    }
    s_.candidates_.insert(s_.candidates_.end(), out, out + kept);
}

// A block of cells that cannot hold a candidate before the best so far is
// passed over; behind a wall, so is one the blockers cover.
bool candidate_search::edge_search::skip_block(const float* b) const {
    return !may_hold_candidate(b) ||
           (faces_.walled_in() && faces_.box_blocked(b, edge_.p, edge_.q));
}

bool candidate_search::edge_search::try_candidate(const queued& c) {
    // A plan that fell short has tested some points already; the faces have
    // not changed since.
    bool free = false, known = false;
    for (std::int32_t k = 0; k < s_.tested_count_ && !known; ++k)
        if (s_.tested_[k].index == c.index) {
            known = true;
            free = s_.tested_[k].free;
        }
    if (!known) free = faces_.segments_free(edge_.p, edge_.q, grid_.xy[c.index]);
    if (!free) return false;
    best_ = c.index;
    best_distance_ = c.distance;
    return true;
}

void candidate_search::edge_search::admit() {
    const double clearance = clearance_;
    auto& points = s_.candidates_;
    // Those waiting are looked at again only once the clearance has passed
    // the nearest of them.
    const bool again = waiting_min_ < clearance;
    double nearest = again ? INFINITY : waiting_min_;
    for (std::size_t k = again ? heaped_ : waiting_end_; k < points.size(); ++k) {
        const queued c = points[k];
        if (c.distance < clearance) {
            points[k] = points[heaped_];
            points[heaped_++] = c;
            std::push_heap(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(heaped_),
                           later());
        } else {
            nearest = std::min(nearest, c.distance);
        }
    }
    waiting_end_ = points.size();
    waiting_min_ = nearest;
}

candidate_search::queued candidate_search::edge_search::take(std::size_t k) {
    auto& points = s_.candidates_;
    if (k == 0 && heaped_ > 0) {
        std::pop_heap(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(heaped_),
                      later());
        k = --heaped_;
    }
    const queued c = points[k];
    points[k] = points.back();
    points.pop_back();
    waiting_end_ = points.size();
    if (k >= heaped_ && c.distance == waiting_min_) {
        waiting_min_ = INFINITY;
        for (std::size_t w = heaped_; w < points.size(); ++w)
            waiting_min_ = std::min(waiting_min_, points[w].distance);
    }
    return c;
}

void candidate_search::edge_search::settle() {
    const double clearance = clearance_;
    auto& points = s_.candidates_;
    auto& nodes = s_.nodes_;
    while (true) {
        admit();
        // Every candidate nearer than the clearance is in the heap now. A
        // node of a crowded cell's tree is opened before points as far as
        // its nearest bound: it may hold one that comes first.
        const double node_distance = nodes.empty() ? INFINITY : nodes.front().distance;
        const double point_distance =
            std::min(heaped_ == 0 ? INFINITY : points.front().distance, waiting_min_);
        const bool point_next = point_distance < node_distance;
        if (!point_next && nodes.empty()) return;
        const double next = point_next ? point_distance : node_distance;
        // What lies past the clearance waits for the rounds that may find
        // nearer points; but while none is found, a few probes go past it:
        // a point found early, even if not the nearest, lets the walk pass
        // over the cells beyond it.
        const bool beyond = !(next < clearance);
        if (beyond && (best_ >= 0 || probes_left_ == 0)) return;
        if (point_next) {
            // The heap's top (or with none, the first waiting), unless a
            // probe finds a nearer one waiting.
            std::size_t first = 0;
            if (beyond) {
                for (std::size_t k = heaped_; k < points.size(); ++k)
                    if (before(points[k], points[first])) first = k;
                --probes_left_;
            }
            if (!beats_best(points[first].distance, points[first].index)) return;
            if (try_candidate(take(first))) return;
            continue;
        }
        if (!(node_distance <= best_distance_)) return;
        std::pop_heap(nodes.begin(), nodes.end(), node_later);
        const queued node = nodes.back();
        nodes.pop_back();
        expand(node);
    }
}

void candidate_search::edge_search::expand(const queued& node) {
    const auto cell_order = static_cast<std::uint32_t>(node.key);
    const point_node& nd = grid_.nodes[node.index];
    if (faces_.walled_in() && faces_.box_blocked(nd.bounds, edge_.p, edge_.q)) return;
    const std::int32_t* ranks = grid_.node_ranks.data();
    if (nd.first_child >= 0) {
        for (std::int32_t k = 0; k < nd.child_count; ++k)
            offer_node(nd.first_child + k, cell_order);
    } else if (nd.same_xy) {
        // Points at one place are all free or all blocked: the first handed
        // out stands for them all.
        const std::int32_t first = grid_.first_handed_out(nd);
        offer_points(
            1, [first](std::int32_t) { return first; }, cell_order);
    } else {
        offer_points(
            nd.end - nd.begin, [ranks = ranks + nd.begin](std::int32_t k) { return ranks[k]; },
            cell_order);
    }
}

std::int32_t candidate_search::find(std::int32_t from, std::int32_t to) {
    const edge_frame edge = grid_.frame(from, to);
    return edge_search(*this, edge).run();
}

std::int32_t candidate_search::from_plan(std::int32_t from, std::int32_t to,
                                         const edge_plan& plan) {
    // find's decisions, taken on the planned rounds. The plan orders equal
    // distances by its own cells, not the literal search's: any tie that
    // could decide the result is left to find.
    const vector_2d& p = grid_.xy[from];
    const vector_2d& q = grid_.xy[to];
    std::int32_t best = -1;
    double best_distance = grid_.far_distance;
    std::int32_t k = 0;
    tested_count_ = 0;
    for (int r = 0; r < plan.round_count; ++r) {
        const planned_round& round = plan.rounds[r];
        bool settled = false;
        for (; k < round.end; ++k) {
            const planned_candidate& c = plan.candidates[k];
            if (c.distance == best_distance ||
                (k > 0 && c.distance == plan.candidates[k - 1].distance))
                return -2;
            if (!(c.distance < best_distance)) {
                settled = true;
                break;
            }
            const bool free = faces_.segments_free(p, q, grid_.xy[c.index]);
            tested_[tested_count_++] = {c.index, free};
            if (free) {
                if (k + 1 < round.end && plan.candidates[k + 1].distance == c.distance) return -2;
                best = c.index;
                best_distance = c.distance;
                settled = true;
                break;
            }
        }
        if (best >= 0 && (best_distance == round.cap || best_distance == round.clearance))
            return -2;
        // The candidates left out matter only when every planned one is
        // blocked and they may be nearer than the best so far.
        if (!settled && best_distance > round.cap) return -2;
        k = round.end;
        if (best_distance < round.clearance) return best;
    }
    return plan.exhausted ? best : -2;
}

} // namespace tessaline::faces
