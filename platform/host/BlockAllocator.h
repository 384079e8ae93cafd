#pragma once
// The movable-block allocator for editor texts. Blocks come from the host
// heap; the allocator only keeps them within a budget, so that tests can make
// it run out. A block may move when it is resized, which is why every call
// takes the owner's pointer by reference and updates it. Failure is always
// reported by the result: nothing here aborts or throws.

#include <cstddef>
#include <cstdint>

namespace host {

class BlockAllocator {
public:
    // An allocator that hands out at most `budgetBytes` bytes in all.
    explicit BlockAllocator(size_t budgetBytes);
    BlockAllocator(const BlockAllocator&) = delete;
    BlockAllocator& operator=(const BlockAllocator&) = delete;

    // Gives `block` a new block of `size` bytes (contents undefined). Over
    // the budget or out of host memory, `block` becomes nullptr and the
    // result is false.
    bool allocate(uint8_t*& block, size_t size);

    // Makes `block` `newSize` bytes long, possibly at another address; the
    // first min(old, new) bytes are kept. On failure (over the budget, out
    // of host memory) the result is false and the block stays as it was.
    bool resize(uint8_t*& block, size_t newSize);

    // Gives `block` back and sets it to nullptr; nullptr itself is ignored.
    void release(uint8_t*& block);

    // The size of a block from this allocator, in bytes.
    size_t blockSize(const uint8_t* block) const;

    // The bytes handed out now, summed over all blocks.
    size_t used() const { return used_; }

    // The most bytes that may be handed out at once.
    size_t budget() const { return budget_; }

private:
    struct Header;
    Header* headerOf(const uint8_t* block) const;

    size_t budget_;
    size_t used_ = 0;
};

// The program's allocator: a generous default (64 MiB) unless a test has put
// another in its place.
BlockAllocator& blockAllocator();

// Puts `allocator` in place of the program's allocator (nullptr: back to the
// default) and returns the one that was in place. Blocks must go back to the
// allocator that gave them.
BlockAllocator* setBlockAllocator(BlockAllocator* allocator);

} // namespace host
