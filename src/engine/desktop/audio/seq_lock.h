// A value written by one thread and read whole by others without locks (the mixer's clock for the main loop).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace engine {

// The writer never waits; a reader retries while a write is in progress, so it always sees one whole value.
// The value lives in atomic words (copied as bytes), which keeps the torn reads that get retried well-defined.
template <class T>
class SeqLock {
    static_assert(std::is_trivially_copyable_v<T>, "a SeqLock value is copied as bytes");
    static constexpr std::size_t k_words = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

public:
    SeqLock() { store(T{}); }
    SeqLock(const SeqLock&) = delete;
    SeqLock& operator=(const SeqLock&) = delete;

    // One writing thread only.
    void store(const T& value) {
        std::array<std::uint64_t, k_words> words{};
        std::memcpy(words.data(), static_cast<const void*>(&value), sizeof(T));
        const std::uint64_t seq = m_seq.load(std::memory_order_relaxed);
        m_seq.store(seq + 1, std::memory_order_relaxed);
        // Release on every word: a reader that sees any new word also sees the odd sequence number before it.
        for (std::size_t i = 0; i < k_words; ++i) m_words[i].store(words[i], std::memory_order_release);
        m_seq.store(seq + 2, std::memory_order_release);
    }

    T load() const {
        std::array<std::uint64_t, k_words> words{};
        for (int attempt = 0;; ++attempt) {
            const std::uint64_t before = m_seq.load(std::memory_order_acquire);
            if ((before & 1U) == 0) {
                // Acquire on every word keeps the second look at the sequence number after them.
                for (std::size_t i = 0; i < k_words; ++i) words[i] = m_words[i].load(std::memory_order_acquire);
                if (m_seq.load(std::memory_order_relaxed) == before) break;
            }
            // The writer is the audio callback, which finishes in microseconds unless it was preempted.
            if (attempt > 64) std::this_thread::yield();
        }
        T value;
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
        return value;
    }

private:
    std::atomic<std::uint64_t> m_seq{0};
    std::array<std::atomic<std::uint64_t>, k_words> m_words{};
};

}  // namespace engine
