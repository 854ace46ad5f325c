#include "MemoryPool.h"

#include <cstdlib>
#include <memory>

// Each block is its own allocation; the pool keeps returned blocks on a free list for reuse. So a
// block may be returned to another thread's pool, and a pool may be destroyed while blocks are
// still out, without harm.
struct FixedBlockSizeMemoryPool::Impl
{
    struct FreeBlock
    {
        FreeBlock* next;
    };
    size_t blockSize = 0;
    FreeBlock* freeList = nullptr;
    size_t freeCount = 0;
    static constexpr size_t kMaxFree = 4096;
};

FixedBlockSizeMemoryPool::FixedBlockSizeMemoryPool(size_t blockSize) : m_impl(new Impl)
{
    m_impl->blockSize = blockSize < sizeof(Impl::FreeBlock) ? sizeof(Impl::FreeBlock) : blockSize;
}

FixedBlockSizeMemoryPool::~FixedBlockSizeMemoryPool()
{
    while (m_impl->freeList) {
        Impl::FreeBlock* next = m_impl->freeList->next;
        std::free(m_impl->freeList);
        m_impl->freeList = next;
    }
    delete m_impl;
}

void* FixedBlockSizeMemoryPool::AllocateFromPool(size_t size)
{
    if (size > m_impl->blockSize)
        return std::malloc(size);  // ReturnToPool gets the same size and frees it
    if (Impl::FreeBlock* block = m_impl->freeList) {
        m_impl->freeList = block->next;
        --m_impl->freeCount;
        return block;
    }
    return std::malloc(m_impl->blockSize);
}

void FixedBlockSizeMemoryPool::ReturnToPool(void* block, size_t size)
{
    if (!block)
        return;
    if (size > m_impl->blockSize || m_impl->freeCount >= Impl::kMaxFree) {
        std::free(block);
        return;
    }
    auto* freeBlock = static_cast<Impl::FreeBlock*>(block);
    freeBlock->next = m_impl->freeList;
    m_impl->freeList = freeBlock;
    ++m_impl->freeCount;
}

namespace {

thread_local UtilitiesDllTlsData* t_slot = nullptr;
thread_local std::unique_ptr<FixedBlockSizeMemoryPool> t_pool;

}  // namespace

UtilitiesDllTlsData* GetUtilitiesDllTlsData()
{
    return t_slot;
}

void SetUtilitiesDllTlsData(UtilitiesDllTlsData* data)
{
    t_slot = data;
}

FixedBlockSizeMemoryPool* UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool()
{
    if (!t_pool)
        t_pool.reset(new FixedBlockSizeMemoryPool(16));
    return t_pool.get();
}

FixedBlockSizeMemoryPool* GetSharedPtrPool()
{
    UtilitiesDllTlsData* slot = GetUtilitiesDllTlsData();
    if (slot && slot->sharedPtrPool)
        return slot->sharedPtrPool;
    return UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool();
}
