#pragma once
#include <cstddef>
#include "UtilExport.h"

// A pool of equal-sized blocks (the shared pointers' control blocks are 16 bytes). Not thread-safe:
// each thread has its own pool.
class P2UTIL_API FixedBlockSizeMemoryPool
{
public:
    explicit FixedBlockSizeMemoryPool(size_t blockSize);
    ~FixedBlockSizeMemoryPool();
    FixedBlockSizeMemoryPool(const FixedBlockSizeMemoryPool&) = delete;
    FixedBlockSizeMemoryPool& operator=(const FixedBlockSizeMemoryPool&) = delete;

    void* AllocateFromPool(size_t size);          // a block of at least size bytes; null when out of memory
    void ReturnToPool(void* block, size_t size);  // null is ignored

private:
    struct Impl;
    Impl* m_impl;
};

// Per-thread data of the utility library. pool, when non-null, replaces the per-thread pool.
struct UtilitiesDllTlsData
{
    FixedBlockSizeMemoryPool* sharedPtrPool;
};

// The calling thread's slot; null until a caller installs one with SetUtilitiesDllTlsData.
P2UTIL_API UtilitiesDllTlsData* GetUtilitiesDllTlsData();
P2UTIL_API void SetUtilitiesDllTlsData(UtilitiesDllTlsData* data);

class P2UTIL_API UtilitiesDllPerThreadStorage
{
public:
    // The calling thread's own pool of 16-byte blocks, created on first use.
    static FixedBlockSizeMemoryPool* GetSharedPtrMemoryPool();
};

// The pool a shared pointer uses: the thread-local slot's when set, else the per-thread pool.
P2UTIL_API FixedBlockSizeMemoryPool* GetSharedPtrPool();
