// A lock-free ring for exactly one producer thread and one consumer thread (the decoder feeding the callback).
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// Indices count every item ever written or read, so they never wrap in practice (64 bits) and "how far ahead"
// is a plain subtraction. Producer calls: free_space, write, write_index. Consumer calls: available, read,
// skip, discard_until, peek, pop, read_index. Both sides may read either index.
template <class T>
class RingBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "ring items are copied as bytes between threads");

public:
    // The capacity is min_capacity rounded up to a power of two (so an index maps to a slot with a mask).
    explicit RingBuffer(std::size_t min_capacity) {
        std::size_t capacity = 1;
        while (capacity < std::max<std::size_t>(min_capacity, 1)) capacity <<= 1;
        m_items.resize(capacity);
        m_mask = capacity - 1;
    }
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    std::size_t capacity() const { return m_items.size(); }
    std::uint64_t write_index() const { return m_write.load(std::memory_order_acquire); }
    std::uint64_t read_index() const { return m_read.load(std::memory_order_acquire); }

    // ---- producer ----
    std::size_t free_space() const {
        return capacity() - static_cast<std::size_t>(m_write.load(std::memory_order_relaxed) -
                                                     m_read.load(std::memory_order_acquire));
    }
    // Writes as many of the items as fit and returns how many that was.
    std::size_t write(const T* items, std::size_t count) {
        const std::uint64_t w = m_write.load(std::memory_order_relaxed);
        count = std::min(count, free_space());
        for (std::size_t i = 0; i < count; ++i) m_items[(w + i) & m_mask] = items[i];
        m_write.store(w + count, std::memory_order_release);
        return count;
    }
    bool push(const T& item) { return write(&item, 1) == 1; }

    // ---- consumer ----
    std::size_t available() const {
        return static_cast<std::size_t>(m_write.load(std::memory_order_acquire) -
                                        m_read.load(std::memory_order_relaxed));
    }
    // Reads up to count items in order and returns how many it read.
    std::size_t read(T* out, std::size_t count) {
        const std::uint64_t r = m_read.load(std::memory_order_relaxed);
        count = std::min(count, available());
        for (std::size_t i = 0; i < count; ++i) out[i] = m_items[(r + i) & m_mask];
        m_read.store(r + count, std::memory_order_release);
        return count;
    }
    std::size_t skip(std::size_t count) {
        count = std::min(count, available());
        m_read.store(m_read.load(std::memory_order_relaxed) + count, std::memory_order_release);
        return count;
    }
    // Drops everything written before `index` (no further than what has been written).
    void discard_until(std::uint64_t index) {
        const std::uint64_t r = m_read.load(std::memory_order_relaxed);
        if (index > r) skip(static_cast<std::size_t>(index - r));
    }
    // The oldest unread item, or nullptr; valid until pop() or the next read.
    const T* peek() const {
        return available() > 0 ? &m_items[m_read.load(std::memory_order_relaxed) & m_mask] : nullptr;
    }
    void pop() {
        [[maybe_unused]] const std::size_t n = skip(1);
        assert(n == 1 && "pop() on an empty ring: peek() first");
    }

private:
    std::vector<T> m_items;
    std::size_t m_mask = 0;
    // Apart, so the two threads do not fight over one cache line.
    alignas(64) std::atomic<std::uint64_t> m_write{0};
    alignas(64) std::atomic<std::uint64_t> m_read{0};
};

}  // namespace engine
