#pragma once
#include <cstddef>

// Under AddressSanitizer the pools that keep released objects for reuse mark
// a released slot unaddressable, so that a stale pointer into it is reported
// as a use-after-poison (the sanitizer cannot see it otherwise: the memory
// stays allocated). Elsewhere these do nothing.
#if defined(__SANITIZE_ADDRESS__)
#define ZK_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_POOL_POISON 1
#endif
#endif

#ifdef ZK_POOL_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace ZK {

// Whether released pool slots are poisoned in this build.
#ifdef ZK_POOL_POISON
inline constexpr bool kPoolPoison = true;
#else
inline constexpr bool kPoolPoison = false;
#endif

// Marks a released slot (or a block of them) unaddressable.
inline void poisonSlot([[maybe_unused]] void* slot, [[maybe_unused]] std::size_t size)
{
#ifdef ZK_POOL_POISON
    ASAN_POISON_MEMORY_REGION(slot, size);
#endif
}

// Makes a slot addressable again: before it is handed out, and before the
// pool's own code reads or writes it.
inline void unpoisonSlot([[maybe_unused]] void* slot, [[maybe_unused]] std::size_t size)
{
#ifdef ZK_POOL_POISON
    ASAN_UNPOISON_MEMORY_REGION(slot, size);
#endif
}

} // namespace ZK
