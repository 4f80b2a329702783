// Replaces the global operator new and delete of one test program (include it in exactly one source file
// of the program). Every block is counted, filled with 0xCD so that uncleared memory shows, and followed by
// guard bytes that are checked when it is freed, so writes past a block's end show as corruptions. A test
// can make the n-th allocation fail to walk every failure path of an operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The hook hands out blocks from malloc behind a header; GCC cannot see that and warns at the inlined sites.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace alloc_hook {

struct State {
    long live = 0;            // blocks allocated and not yet freed
    long corruptions = 0;     // blocks whose guard bytes were overwritten
    long allocations = 0;     // allocations since the last Arm
    long failAt = -1;         // the allocation (counted from 1 after Arm) that fails; -1 none
    size_t largest = 0;       // largest request since the last Arm
};

inline State& GetState()
{
    static State state;
    return state;
}

constexpr size_t kHeader = 16;
constexpr size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0xFD;
constexpr unsigned char kFreshByte = 0xCD;

// Starts counting; the failAt-th allocation from now fails (-1: none).
inline void Arm(long failAt = -1)
{
    GetState().allocations = 0;
    GetState().largest = 0;
    GetState().failAt = failAt;
}

inline void Disarm()
{
    GetState().failAt = -1;
}

__attribute__((noinline)) inline void* Allocate(size_t size)
{
    State& s = GetState();
    ++s.allocations;
    if (size > s.largest)
        s.largest = size;
    if (s.failAt > 0 && s.allocations == s.failAt)
        return nullptr;
    if (size > SIZE_MAX - kHeader - kGuard)
        return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + kHeader + kGuard));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
    std::memset(raw + kHeader, kFreshByte, size);
    std::memset(raw + kHeader + size, kGuardByte, kGuard);
    ++s.live;
    return raw + kHeader;
}

__attribute__((noinline)) inline void Free(void* p)
{
    if (!p)
        return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, raw, sizeof(size));
    for (size_t i = 0; i < kGuard; ++i) {
        if (raw[kHeader + size + i] != kGuardByte) {
            ++GetState().corruptions;
            break;
        }
    }
    --GetState().live;
    std::free(raw);
}

} // namespace alloc_hook

void* operator new(size_t size)
{
    void* p = alloc_hook::Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t size)
{
    void* p = alloc_hook::Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return alloc_hook::Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return alloc_hook::Allocate(size);
}

void operator delete(void* p) noexcept
{
    alloc_hook::Free(p);
}

void operator delete[](void* p) noexcept
{
    alloc_hook::Free(p);
}

void operator delete(void* p, size_t) noexcept
{
    alloc_hook::Free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    alloc_hook::Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    alloc_hook::Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    alloc_hook::Free(p);
}

#pragma GCC diagnostic pop
