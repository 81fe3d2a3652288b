// One frame of 1,000 idle objects, and the heap allocations of a steady-state frame (goal: zero).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/physics/collider.h"

namespace {

// Runs from process start, so a reader takes the difference between two loads.
std::atomic<long long> g_allocations{0};

class Idle : public engine::ComponentOf<Idle> {
public:
    void on_update() override { benchmark::DoNotOptimize(this); }
};

// With a count of 1000, i = 0, 10, ..., 990 get a collider: 100 of them, plus the trigger
// volume's.
void build(engine::World& world, int count) {
    auto& scene = world.create_scene("bench");
    for (int i = 0; i < count; ++i) {
        auto* o = scene.create_object("idle");
        o->add_component<Idle>();
        if (i % 10 == 0) o->add_component<engine::BoxCollider>();
    }
    auto* volume = scene.create_object("volume");
    volume->add_component<engine::BoxCollider>()->is_trigger = true;
}

void BM_FrameOf1000IdleObjects(benchmark::State& state) {
    engine::HeadlessBackend hb;
    build(hb.world(), 1000);
    // Stepped before the timed loop, so first-frame work stays out of the figure.
    hb.step(10);
    for (auto _ : state) hb.step();
}
BENCHMARK(BM_FrameOf1000IdleObjects)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
    engine::HeadlessBackend hb;
    build(hb.world(), 1000);
    hb.step(10);  // warm up: buffers reach their working size
    long long frames = 0;
    // Read after the warm-up, which keeps the allocations of building and warming up out of the
    // difference.
    long long before = g_allocations.load();
    for (auto _ : state) {
        hb.step();
        ++frames;
    }
    // 400 allocations over 200 frames would read 2.0.
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
// The fixed count keeps the divisor `frames` at 200, never zero.
BENCHMARK(BM_AllocationsPerSteadyFrame)->Iterations(200);

}  // namespace

// Counting every allocation of the process; matched by the two deletes below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhaustion here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
