// The lock-free rings and the seqlock the audio threads share: order across the wrap, partial writes when
// full, and whole values and unbroken sequences under a second thread.
#include "engine/desktop/audio/ring_buffer.h"

#include <array>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/desktop/audio/seq_lock.h"

namespace {

TEST(RingBuffer, KeepsOrderAcrossTheWrapAndTakesOnlyWhatFits) {
    engine::RingBuffer<int> ring(6);  // rounds up to 8
    ASSERT_EQ(ring.capacity(), 8u);
    const int first[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(ring.write(first, 5), 5u);
    int out[8] = {};
    EXPECT_EQ(ring.read(out, 3), 3u);
    EXPECT_EQ(out[2], 3);

    const int second[] = {6, 7, 8, 9, 10, 11, 12};
    // The 12 does not fit and is dropped; the return value is how the caller learns of it.
    EXPECT_EQ(ring.write(second, 7), 6u);  // two were still unread: room for six
    EXPECT_EQ(ring.free_space(), 0u);
    // One read returns the items from both sides of the wrap, oldest first: 4 and 5 from the first
    // write, then 6 to 11.
    EXPECT_EQ(ring.read(out, 8), 8u);
    const int expected[] = {4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    // An empty ring reads 0 items and peeks as null, so a caller must test the pointer before
    // using it.
    EXPECT_EQ(ring.read(out, 1), 0u);
    EXPECT_EQ(ring.peek(), nullptr);
}

TEST(RingBuffer, DiscardUntilDropsTheOlderItemsButNothingUnwritten) {
    engine::RingBuffer<int> ring(8);
    const int items[] = {1, 2, 3, 4};
    ring.write(items, 4);
    ring.discard_until(2);
    ASSERT_NE(ring.peek(), nullptr);
    EXPECT_EQ(*ring.peek(), 3);
    // 100 lies beyond the four items written, so the read index stops at 4. Going further would
    // skip items not yet written.
    ring.discard_until(100);
    EXPECT_EQ(ring.available(), 0u);
    EXPECT_EQ(ring.read_index(), 4u);
}

TEST(RingBuffer, OneProducerThreadAndOneConsumerSeeAnUnbrokenSequence) {
    engine::RingBuffer<std::uint32_t> ring(1024);
    constexpr std::uint32_t k_count = 2'000'000;
    std::thread producer([&] {
        std::vector<std::uint32_t> chunk(700);
        std::uint32_t next = 0;
        std::size_t size = 1;
        while (next < k_count) {
            // Runs 2, 3, ... 700, then 1 again.
            size = size % 700 + 1;  // every chunk size, so writes end at every place in the ring
            std::size_t n = 0;
            // Refills from next, which moved on by what was really written, so the rest of a
            // partial write is offered again.
            for (; n < size && next + n < k_count; ++n) chunk[n] = next + static_cast<std::uint32_t>(n);
            const std::size_t written = ring.write(chunk.data(), n);
            next += static_cast<std::uint32_t>(written);
            // A full ring takes nothing, so the producer gives the consumer a chance to run.
            if (written == 0) std::this_thread::yield();
        }
    });
    std::vector<std::uint32_t> got(513);
    std::uint32_t expected = 0;
    bool in_order = true;
    while (expected < k_count && in_order) {
        const std::size_t n = ring.read(got.data(), got.size());
        // The && stops at the first mismatch, so expected is not raised any further and stays near
        // the break.
        for (std::size_t i = 0; i < n; ++i) in_order = in_order && got[i] == expected++;
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(expected, k_count);
}

TEST(SeqLock, AReaderAlwaysSeesAWholeValueWhileTheWriterRuns) {
    struct Wide {
        // 96 bytes, too wide for one atomic access, so a torn copy is a real possibility.
        std::array<std::uint64_t, 12> words{};
    };
    engine::SeqLock<Wide> lock;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        Wide w;
        for (std::uint64_t n = 1; n <= 300'000; ++n) {
            // Equal words make a mix of two stores visible.
            w.words.fill(n);
            lock.store(w);
        }
        done = true;
    });
    bool whole = true;
    std::uint64_t last = 0;
    bool forward = true;
    while (!done) {
        const Wide w = lock.load();
        for (std::uint64_t v : w.words) whole = whole && v == w.words[0];
        // Equal values are fine, since the reader may load one store twice or miss several; going
        // back is not.
        forward = forward && w.words[0] >= last;
        last = w.words[0];
    }
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(forward);
    // After the join the last store must be the one that is read, even if the loop above ended
    // before seeing it.
    EXPECT_EQ(lock.load().words[0], 300'000u);
}

}  // namespace
