// Recycled storage for routine frames.
#include "engine/core/routine.h"

#include <array>
#include <new>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t k_granule = 64;
constexpr std::size_t k_classes = 32;  // frames up to 2 KiB are recycled; larger ones go to the heap each time

// Per thread: routines run on the main loop, but a test or tool may run a world on a thread of its own.
struct FramePool {
    std::array<std::vector<void*>, k_classes> free;
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

FramePool& frame_pool() {
    thread_local FramePool pool;
    return pool;
}

std::size_t size_class(std::size_t size) { return (size + k_granule - 1) / k_granule; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = size_class(size);
    if (c >= k_classes) return ::operator new(size);
    auto& list = frame_pool().free[c];
    if (list.empty()) return ::operator new(c * k_granule);
    void* frame = list.back();
    list.pop_back();
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = size_class(size);
    if (c >= k_classes) {
        ::operator delete(frame);
        return;
    }
    auto& list = frame_pool().free[c];
    try {
        list.push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

}  // namespace engine
