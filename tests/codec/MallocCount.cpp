/*
 * Keeps a set of the blocks that the wrapped malloc, calloc and realloc hand out while tracking is
 * on, and takes a block off when it is freed or moved. Arm clears the set and counters and starts
 * tracking. Each allocation call made while tracking is counted, and the call numbered failAt
 * returns null without reaching the real allocator. Disarm stops tracking and failing, but frees
 * still untrack.
 */
#include "tests/codec/MallocCount.h"

#include <cstdint>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* block, size_t size);
void __wrap_free(void* block);
}

namespace {

// An open-addressed set of the tracked blocks; it allocates nothing itself, since it runs inside malloc.
constexpr size_t kSlots = 1u << 16;
// Marks an emptied slot so that Untrack, which stops probing at a null slot, still reaches blocks
// stored further along the same chain.
void* const kRemoved = reinterpret_cast<void*>(uintptr_t{1});
void* g_slots[kSlots];
long g_live = 0;
long g_allocations = 0;
long g_failAt = -1;
bool g_tracking = false;
bool g_overflowed = false;

// Drops the low three bits and multiplies to spread block addresses over the slots.
size_t SlotOf(const void* block) { return (reinterpret_cast<uintptr_t>(block) >> 3) * 2654435761u % kSlots; }

void Track(void* block) {
    size_t slot = SlotOf(block);
    for (size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
        if (!g_slots[slot] || g_slots[slot] == kRemoved) {
            g_slots[slot] = block;
            ++g_live;
            return;
        }
    }
    // Reached only when all 65536 slots hold a block; this block goes uncounted.
    g_overflowed = true;
}

void Untrack(void* block) {
    // With nothing live the set is empty, so probing is skipped.
    if (!block || g_live == 0)
        return;
    size_t slot = SlotOf(block);
    for (size_t probe = 0; probe < kSlots && g_slots[slot]; ++probe, slot = (slot + 1) % kSlots) {
        if (g_slots[slot] == block) {
            g_slots[slot] = kRemoved;
            --g_live;
            return;
        }
    }
}

// True when this allocation is to fail.
bool Count() {
    if (!g_tracking)
        return false;
    ++g_allocations;
    return g_failAt > 0 && g_allocations == g_failAt;
}

} // namespace

void* __wrap_malloc(size_t size) {
    if (Count())
        return nullptr;
    void* block = __real_malloc(size);
    if (block && g_tracking)
        Track(block);
    return block;
}

void* __wrap_calloc(size_t count, size_t size) {
    if (Count())
        return nullptr;
    void* block = __real_calloc(count, size);
    if (block && g_tracking)
        Track(block);
    return block;
}

void* __wrap_realloc(void* block, size_t size) {
    if (Count())
        return nullptr;
    void* moved = __real_realloc(block, size);
    // A null result with a nonzero size leaves the old block in place and still tracked; a null
    // result for size zero counts the old block as gone.
    if (moved || size == 0) {
        Untrack(block);
        if (moved && g_tracking)
            Track(moved);
    }
    return moved;
}

void __wrap_free(void* block) {
    Untrack(block);
    __real_free(block);
}

namespace malloc_count {

void Arm(long failAt) {
    for (void*& slot : g_slots)
        slot = nullptr;
    g_live = 0;
    g_allocations = 0;
    g_overflowed = false;
    g_failAt = failAt;
    g_tracking = true;
}

void Disarm() {
    g_tracking = false;
    g_failAt = -1;
}

long Live() { return g_live; }

long Allocations() { return g_allocations; }

bool Overflowed() { return g_overflowed; }

} // namespace malloc_count
