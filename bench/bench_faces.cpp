// Face building at scale: uniform random points, a jittered lattice and the
// shapes real data takes; and a million points of each seeded set, whose
// faces must keep their hash.
#include "base/work_stopped.h"
#include "graph/datafield.h"
#include "graph/seeded_point_sets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

tessaline::data_points_ uniform_points(std::int64_t n) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(-1, 1);
    tessaline::data_points_ points(static_cast<size_t>(n));
    for (auto& p : points)
        p = {u(rng), u(rng), u(rng)};
    return points;
}

tessaline::data_points_ jittered_lattice(std::int64_t side) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    tessaline::data_points_ points;
    points.reserve(static_cast<size_t>(side * side));
    for (std::int64_t i = 0; i < side; ++i)
        for (std::int64_t j = 0; j < side; ++j)
            points.push_back(
                {i + jitter(rng), j + jitter(rng), std::sin(i * 0.01) * std::cos(j * 0.01)});
    return points;
}

// A tight cluster with two far outliers: nearly every point lands in one
// crowded cell, and the outliers stretch long triangles across the extent.
tessaline::data_points_ cluster_with_outliers(std::int64_t n) {
    std::mt19937_64 rng(3);
    std::normal_distribution<double> near(0, 0.01);
    tessaline::data_points_ points{{-1000, -1000, 0}, {1000, 1000, 0}};
    points.reserve(static_cast<size_t>(n));
    while (static_cast<std::int64_t>(points.size()) < n)
        points.push_back({near(rng), near(rng), near(rng)});
    return points;
}

// The shapes real data takes, a million points each: smooth and heavy-tailed
// spreads, a thin ring, and a dense region beside one mistyped far value.
tessaline::data_points_ gaussian_points(std::int64_t n) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> g(0, 1);
    tessaline::data_points_ points(static_cast<size_t>(n));
    for (auto& p : points)
        p = {g(rng), g(rng), g(rng)};
    return points;
}

tessaline::data_points_ cauchy_points(std::int64_t n) {
    std::mt19937_64 rng(13);
    std::cauchy_distribution<double> c(0, 1);
    tessaline::data_points_ points(static_cast<size_t>(n));
    for (auto& p : points)
        p = {c(rng), c(rng), 0};
    return points;
}

tessaline::data_points_ thin_ring_points(std::int64_t n) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> u(0, 1);
    tessaline::data_points_ points(static_cast<size_t>(n));
    for (auto& p : points) {
        const double a = 2 * M_PI * u(rng), r = 1 + 1e-6 * (2 * u(rng) - 1);
        p = {r * std::cos(a), r * std::sin(a), a};
    }
    return points;
}

// A ring two hundredths wide around an empty disc, like measurements around
// a pipe.
tessaline::data_points_ annulus_points(std::int64_t n) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> u(-1, 1);
    tessaline::data_points_ points;
    points.reserve(static_cast<size_t>(n));
    while (static_cast<std::int64_t>(points.size()) < n) {
        const double x = u(rng), y = u(rng), r2 = x * x + y * y;
        if (r2 >= 0.98 * 0.98 && r2 <= 1) points.push_back({x, y, 0});
    }
    return points;
}

// Uniform points shrunk by `scale`, and one row at (at, at).
tessaline::data_points_ uniform_and_row(std::int64_t n, double scale, double at) {
    auto points = uniform_points(n - 1);
    for (auto& p : points)
        p = {p.x * scale, p.y * scale, p.z};
    points.push_back({at, at, 0});
    return points;
}

tessaline::data_points_ uniform_and_far_point(std::int64_t n) {
    return uniform_and_row(n, 1, 1000);
}

tessaline::data_points_ dense_square_and_far_point(std::int64_t n) {
    return uniform_and_row(n, 1e-3, 1000);
}

// One mistyped row among uniform points, and magnitudes over 600 decades.
tessaline::data_points_ uniform_and_1e20(std::int64_t n) {
    return uniform_and_row(n, 1, 1e20);
}

tessaline::data_points_ magnitudes_1e600(std::int64_t n) {
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> decade(-300, 300);
    std::bernoulli_distribution sign(0.5);
    tessaline::data_points_ points(static_cast<size_t>(n));
    for (auto& p : points)
        p = {(sign(rng) ? 1 : -1) * std::pow(10.0, decade(rng)),
             (sign(rng) ? 1 : -1) * std::pow(10.0, decade(rng)), 0};
    return points;
}

// The machine's other work slows single runs by up to a third: each size
// runs three times and reports the best, as tessaline-bench-faces does.
void best_of_three(benchmark::internal::Benchmark* b) {
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics(
        "best", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Faces of the points made_by(size) gives.
void faces(benchmark::State& state, tessaline::data_points_ (*made_by)(std::int64_t)) {
    const auto points = made_by(state.range(0));
    for (auto _ : state) {
        tessaline::Datafield field;
        field.load_points(points);
        state.counters["faces"] = field.face_count;
    }
}
// 10k, 100k and 1M points, best of three.
void up_to_a_million(benchmark::internal::Benchmark* b) {
    best_of_three(b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond));
}
BENCHMARK_CAPTURE(faces, uniform, uniform_points)->Apply(up_to_a_million);
BENCHMARK_CAPTURE(faces, lattice, jittered_lattice)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(best_of_three);
BENCHMARK_CAPTURE(faces, cluster, cluster_with_outliers)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(best_of_three);

// One size, best of three.
void a_million(benchmark::internal::Benchmark* b) {
    best_of_three(b->Arg(1'000'000)->Unit(benchmark::kMillisecond));
}
BENCHMARK_CAPTURE(faces, gaussian, gaussian_points)->Apply(a_million);
// Heavy tails lay thin arms of points along both axes, where bands of equal
// shares make cells far longer one way than the other: the points go into
// one tree halved at medians instead. The first faces, built out from the
// extent's middle far along an arm, still cost several times those of the
// dense middle: they are long, and the face index's buckets along an arm
// are as narrow as the point bands were.
BENCHMARK_CAPTURE(faces, cauchy, cauchy_points)->Apply(a_million);
BENCHMARK_CAPTURE(faces, thin_ring, thin_ring_points)->Apply(a_million);
// The hole fills with long faces. The search of such an edge finds every
// point near it behind a wall, and looks through the ring's points over as
// wide a disc as the free point it settles on is far, to test a few of them.
BENCHMARK_CAPTURE(faces, annulus, annulus_points)->Apply(a_million);
BENCHMARK_CAPTURE(faces, uniform_far_point, uniform_and_far_point)->Apply(a_million);
BENCHMARK_CAPTURE(faces, dense_square_far_point, dense_square_and_far_point)->Apply(a_million);
// Compare with uniform at the same sizes. The far row sees the whole speck
// as one point, so segments from it cross nothing there, and the margins of
// segments and faces that reach it grow from the speck. The points over 600
// decades fall mostly onto the axes: runs of them behind a wall are skipped
// whole, and the thin faces along an axis are listed once per band on its
// rails. But the margins of segments along an axis cover dozens of the tiny
// bands beside it, and a face near the axis is met again in each of them.
BENCHMARK_CAPTURE(faces, uniform_1e20_row, uniform_and_1e20)->Apply(up_to_a_million);
BENCHMARK_CAPTURE(faces, magnitudes_1e600, magnitudes_1e600)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(best_of_three);

// How long the builder takes to leave once stopped half a second into its
// work: what the user waits for after Cancel or Ctrl+C.
void stop_latency(benchmark::State& state, tessaline::data_points_ (*made_by)(std::int64_t)) {
    const auto points = made_by(state.range(0));
    for (auto _ : state) {
        tessaline::Datafield field;
        std::stop_source stop;
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            asked = std::chrono::steady_clock::now();
            stop.request_stop();
        });
        bool stopped = false;
        try {
            field.load_points(points, stop.get_token());
        } catch (const tessaline::work_stopped&) {
            stopped = true;
        }
        const auto left = std::chrono::steady_clock::now();
        stopper.join();
        if (!stopped) {
            state.SkipWithError("finished before the stop");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(left - asked).count());
    }
}
BENCHMARK_CAPTURE(stop_latency, uniform, uniform_points)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(stop_latency, cluster, cluster_with_outliers)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The faces of a million seeded points, as recorded when the builder matched
// the reference; a run that gives others fails.
void hashed(benchmark::State& state, tessaline::seeded::spread shape, std::uint64_t recorded) {
    const auto points = tessaline::seeded::make_points(shape, 1'000'000, 20261210);
    std::uint64_t hash = 0;
    for (auto _ : state) {
        const tessaline::triangles faces = tessaline::seeded::build_faces(points);
        hash = tessaline::seeded::face_hash(faces);
        state.counters["faces"] = static_cast<double>(faces.size());
    }
    char label[64];
    std::snprintf(label, sizeof label, "hash=0x%016" PRIx64, hash);
    if (hash != recorded) {
        std::snprintf(label + std::strlen(label), sizeof label - std::strlen(label),
                      " recorded 0x%016" PRIx64, recorded);
        state.SkipWithError(label);
        return;
    }
    state.SetLabel(label);
}
BENCHMARK_CAPTURE(hashed, uniform, tessaline::seeded::spread::uniform, 0xf9aaeb0446abaf3e)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hashed, gaussian, tessaline::seeded::spread::gaussian, 0x6bc4dd734772fbf3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hashed, clustered, tessaline::seeded::spread::clustered, 0x04327605bf8fe109)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hashed, thin_ring, tessaline::seeded::spread::thin_ring, 0xab82aaf370c242bc)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hashed, far_point, tessaline::seeded::spread::far_point, 0x85aab144139bff9e)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hashed, heavy_tails, tessaline::seeded::spread::heavy_tails, 0xb8643b9c33c65e15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
