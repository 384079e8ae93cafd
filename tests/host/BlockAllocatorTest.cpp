/*
 * Checks an allocator that hands out blocks against a fixed byte budget. Blocks are held through a
 * pointer passed by reference, so a refused allocate leaves nullptr in it, release sets it to
 * nullptr, and resize may move it. Most tests walk used() and blockSize() through a sequence of
 * calls and compare them with sums worked out from the budget. The last one swaps the program-wide
 * allocator and puts the standard one back.
 */
#include "platform/host/BlockAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace host;

// Host-heap exhaustion must come back as nullptr under AddressSanitizer too.
extern "C" const char* __asan_default_options() {
    // The AddressSanitizer runtime finds this function by its name, hence the C linkage. By
    // default it ends the process on an oversized request, before a test could see the nullptr.
    return "allocator_may_return_null=1";
}

namespace {

// The bytes run 1, 8, 15 and so on. Since 7 is odd, the pattern repeats only after 256 bytes, so
// shifted or zeroed content shows up.
void fill(uint8_t* block, size_t size) {
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<uint8_t>(i * 7 + 1);
}

bool holdsFill(const uint8_t* block, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (block[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
    return true;
}

TEST(BlockAllocatorTest, RefusesBeyondItsBudget) {
    BlockAllocator a(10000);
    uint8_t* first = nullptr;
    uint8_t* second = reinterpret_cast<uint8_t*>(&a); // must be overwritten
    ASSERT_TRUE(a.allocate(first, 6000));
    EXPECT_EQ(a.blockSize(first), 6000u);
    // 6000 + 4001 is one byte over the budget of 10000.
    EXPECT_FALSE(a.allocate(second, 4001));
    EXPECT_EQ(second, nullptr);
    ASSERT_TRUE(a.allocate(second, 4000)) << "exactly the budget fits";
    EXPECT_EQ(a.used(), 10000u);
    EXPECT_EQ(a.budget(), 10000u);

    a.release(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(a.used(), 4000u);
    ASSERT_TRUE(a.allocate(first, 6000));
    a.release(first);
    a.release(second);
    a.release(second); // nullptr: nothing happens
    EXPECT_EQ(a.used(), 0u);
}

TEST(BlockAllocatorTest, ResizeKeepsTheContent) {
    BlockAllocator a(1 << 20);
    uint8_t* block = nullptr;
    ASSERT_TRUE(a.allocate(block, 4096));
    fill(block, 4096);
    ASSERT_TRUE(a.resize(block, 65520));
    EXPECT_EQ(a.blockSize(block), 65520u);
    EXPECT_TRUE(holdsFill(block, 4096));
    std::memset(block + 4096, 0xEE, 65520 - 4096); // the new part is usable
    ASSERT_TRUE(a.resize(block, 100));
    EXPECT_EQ(a.used(), 100u);
    EXPECT_TRUE(holdsFill(block, 100));
    ASSERT_TRUE(a.resize(block, 0));
    EXPECT_EQ(a.blockSize(block), 0u);
    a.release(block);
}

TEST(BlockAllocatorTest, FailedGrowthLeavesTheBlockAlone) {
    BlockAllocator a(8192);
    uint8_t* block = nullptr;
    uint8_t* other = nullptr;
    ASSERT_TRUE(a.allocate(block, 4096));
    ASSERT_TRUE(a.allocate(other, 2048));
    fill(block, 4096);
    uint8_t* before = block;
    // Growing to 8192 beside the other 2048 bytes would need 10240 of a budget of 8192. The later
    // growth to 6144 fits because 6144 + 2048 is exactly 8192.
    EXPECT_FALSE(a.resize(block, 8192));
    EXPECT_EQ(block, before);
    EXPECT_EQ(a.blockSize(block), 4096u);
    EXPECT_EQ(a.used(), 6144u);
    EXPECT_TRUE(holdsFill(block, 4096));
    EXPECT_TRUE(a.resize(block, 6144)) << "growth up to the budget is fine";
    a.release(block);
    a.release(other);
}

TEST(BlockAllocatorTest, HostExhaustionIsAFailureNotAnAbort) {
    BlockAllocator a(std::numeric_limits<size_t>::max());
    uint8_t* block = nullptr;
    // The budget is the largest size_t, so it cannot be the reason for the refusal. A size this
    // close to the limit wraps around if more than 4 bytes are added to it.
    EXPECT_FALSE(a.allocate(block, std::numeric_limits<size_t>::max() - 4));
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(a.allocate(block, size_t{1} << 52));
    EXPECT_EQ(a.used(), 0u);
    ASSERT_TRUE(a.allocate(block, 16));
    EXPECT_FALSE(a.resize(block, size_t{1} << 52));
    EXPECT_EQ(a.blockSize(block), 16u);
    a.release(block);
}

TEST(BlockAllocatorTest, ProgramAllocatorCanBeReplaced) {
    BlockAllocator& standard = blockAllocator();
    EXPECT_GE(standard.budget(), size_t{64} << 20);
    BlockAllocator small(100);
    EXPECT_EQ(setBlockAllocator(&small), &standard);
    EXPECT_EQ(&blockAllocator(), &small);
    uint8_t* block = nullptr;
    EXPECT_FALSE(blockAllocator().allocate(block, 4096));
    // nullptr brings the standard allocator back. This must happen before the local `small` goes
    // out of scope, or the program would keep a dangling pointer.
    EXPECT_EQ(setBlockAllocator(nullptr), &small);
    EXPECT_EQ(&blockAllocator(), &standard);
}

} // namespace
