#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

// The tracked allocation: every engine and game allocation names its source
// file and line. ZK_NEW T(...) allocates through the tracked operator new;
// once the memory manager exists it counts the block, and a failed allocation
// is a fatal error (before the manager exists as well).
//
// The engine replaces the global allocation operators as one family over
// malloc and free, so blocks from the tracked and the plain forms may be
// freed with any delete. Each block carries a small header with its size and
// the memory manager that counted it.
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
void operator delete(void* p, const char* file, int line) noexcept;
void operator delete[](void* p, const char* file, int line) noexcept;
// The same for over-aligned types.
void* operator new(std::size_t size, std::align_val_t alignment, const char* file, int line);
void* operator new[](std::size_t size, std::align_val_t alignment, const char* file, int line);
void operator delete(void* p, std::align_val_t alignment, const char* file, int line) noexcept;
void operator delete[](void* p, std::align_val_t alignment, const char* file, int line) noexcept;

#define ZK_NEW new (__FILE__, __LINE__)

namespace ZK::Alloc {

// For a block from the engine's operators: when the memory manager of the
// given generation counted it, returns true with its size and marks the block
// as no longer counted.
bool takeCountedSize(void* p, uint32_t generation, std::size_t* size);

} // namespace ZK::Alloc
