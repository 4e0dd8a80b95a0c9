#pragma once
#include <cstddef>

// The tracked allocation: every engine and game allocation names its source
// file and line. ZK_NEW T(...) allocates through the tracked operator new.
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
void operator delete(void* p, const char* file, int line) noexcept;
void operator delete[](void* p, const char* file, int line) noexcept;

#define ZK_NEW new (__FILE__, __LINE__)
