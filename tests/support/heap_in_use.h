#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZK_TEST_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZK_TEST_SANITIZER_HEAP 1
#endif
#endif

#ifdef ZK_TEST_SANITIZER_HEAP
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace ZKTest {

// Under a sanitizer the heap is the sanitizer's, and every allocation costs
// many times more: loops that measure the heap run fewer rounds there.
#ifdef ZK_TEST_SANITIZER_HEAP
inline constexpr bool kSanitizerHeap = true;
#else
inline constexpr bool kSanitizerHeap = false;
#endif

// The bytes of the process's heap that are in use now.
inline std::size_t heapInUse()
{
#ifdef ZK_TEST_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace ZKTest
