/*
 * Hands out malloc blocks with a hidden header in front, so a bare data pointer is enough to find
 * a block's size and owner again. Resizing, releasing and measuring all go through headerOf, which
 * steps back to that header. Only the requested sizes count against the budget, not the headers.
 * The accessors at the end choose between a default allocator and a replacement.
 */
#include "platform/host/BlockAllocator.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace host {

// Each block is preceded by its header, which keeps the block's size and
// owner; the header size keeps the block aligned for any type.
struct alignas(std::max_align_t) BlockAllocator::Header {
    size_t size;
    const BlockAllocator* owner;
    uint32_t magic;
};

namespace {

constexpr uint32_t blockMagic = 0x4B4C4254; // marks a live block
constexpr size_t defaultBudget = size_t{64} << 20;

} // namespace

BlockAllocator::BlockAllocator(size_t budgetBytes) : budget_(budgetBytes) {}

BlockAllocator::Header* BlockAllocator::headerOf(const uint8_t* block) const {
    auto* header = reinterpret_cast<Header*>(const_cast<uint8_t*>(block) - sizeof(Header));
    assert(header->magic == blockMagic && "not a live block");
    assert(header->owner == this && "block of another allocator");
    return header;
}

bool BlockAllocator::allocate(uint8_t*& block, size_t size) {
    block = nullptr;
    // used_ never exceeds budget_, so the subtraction cannot wrap, whereas adding size to used_
    // could. The second test does the same for the header.
    if (size > budget_ - used_ || size > std::numeric_limits<size_t>::max() - sizeof(Header))
        return false;
    void* raw = std::malloc(sizeof(Header) + size);
    if (raw == nullptr) return false;
    auto* header = static_cast<Header*>(raw);
    header->size = size;
    header->owner = this;
    header->magic = blockMagic;
    used_ += size;
    block = static_cast<uint8_t*>(raw) + sizeof(Header);
    return true;
}

bool BlockAllocator::resize(uint8_t*& block, size_t newSize) {
    assert(block != nullptr);
    Header* header = headerOf(block);
    size_t oldSize = header->size;
    // Only growth is charged: with a budget of 100 and 80 used, growing a block from 30 to 60
    // needs 30 more and fails, while shrinking passes.
    if (newSize > oldSize && newSize - oldSize > budget_ - used_) return false;
    if (newSize > std::numeric_limits<size_t>::max() - sizeof(Header)) return false;
    // realloc carries the header along, so owner and magic survive a move and only the size needs
    // updating.
    void* raw = std::realloc(header, sizeof(Header) + newSize);
    if (raw == nullptr) return false;
    header = static_cast<Header*>(raw);
    header->size = newSize;
    used_ = used_ - oldSize + newSize;
    block = static_cast<uint8_t*>(raw) + sizeof(Header);
    return true;
}

void BlockAllocator::release(uint8_t*& block) {
    if (block == nullptr) return;
    Header* header = headerOf(block);
    used_ -= header->size;
    header->magic = 0;
    std::free(header);
    block = nullptr;
}

size_t BlockAllocator::blockSize(const uint8_t* block) const {
    assert(block != nullptr);
    return headerOf(block)->size;
}

namespace {

BlockAllocator& defaultAllocator() {
    static BlockAllocator allocator(defaultBudget);
    return allocator;
}

BlockAllocator* currentAllocator = nullptr;

} // namespace

BlockAllocator& blockAllocator() {
    return currentAllocator != nullptr ? *currentAllocator : defaultAllocator();
}

BlockAllocator* setBlockAllocator(BlockAllocator* allocator) {
    // Taken through blockAllocator, so the result is the default allocator rather than nullptr
    // when no replacement was set.
    BlockAllocator* previous = &blockAllocator();
    currentAllocator = allocator;
    return previous;
}

} // namespace host
