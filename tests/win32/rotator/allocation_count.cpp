/*
 * Replaces the global operator new and delete forms with ones over malloc and free that share one
 * atomic count of blocks not yet freed, read by LiveAllocations. Each new adds one and each delete
 * of a non-null block takes one off, so the count comes back to where it started once every block
 * made in between is freed.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> live{0};

void* Allocate(std::size_t size)
{
    // A size of 0 asks for 1 byte, since malloc(0) may give null, which would then read as out of
    // memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    ++live;
    return block;
}

void Free(void* block) noexcept
{
    if (block == nullptr)
        return;
    --live;
    std::free(block);
}

} // namespace

long long LiveAllocations() { return live.load(); }

// Every form that pairs with the unaligned ones, so that none reaches the
// library's own with a block of ours.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
