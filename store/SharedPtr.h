#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include "MemoryPool.h"

// Reference-counted pointer whose control block comes from the utility library's shared-pointer pool.
// The pointer itself is exactly one pointer wide: an array of SharedPtr is an array of pointers to control
// blocks, and the first field of each block points to the object. The store library reads search-key lists
// in that shape, so neither the member layout nor the block layout may change.
//
// Counts are plain (not atomic): a SharedPtr and its copies belong to one thread, the one whose pool gave
// the block. A block may hold a null object (the end marker of a search-key list).
template <typename T>
class SharedPtr
{
public:
    // The 16-byte control block: object, count, owns-object flag.
    struct ControlBlock
    {
        T* object;
        int32_t count;
        uint8_t ownsObject;
    };
    static constexpr size_t kBlockSize = 16;
    static_assert(sizeof(ControlBlock) == kBlockSize, "control blocks are 16 bytes");
    static_assert(offsetof(ControlBlock, object) == 0, "the object pointer comes first");

    // No block at all.
    SharedPtr() noexcept : m_block(nullptr) {}

    // Takes ownership of object (which may be null: a block with no object). When no block can be had,
    // the object is deleted and the pointer stays without a block.
    explicit SharedPtr(T* object) : m_block(nullptr)
    {
        void* memory = GetSharedPtrPool() ? GetSharedPtrPool()->AllocateFromPool(kBlockSize) : nullptr;
        if (!memory) {
            delete object;
            return;
        }
        m_block = new (memory) ControlBlock{object, 1, 1};
    }

    // A new default-constructed (value-initialised, so zero-filled for plain records) object in a new block.
    static SharedPtr MakeNew()
    {
        T* object = new (std::nothrow) T();
        if (!object)
            return SharedPtr();
        return SharedPtr(object);
    }

    // A block holding no object: the end marker of a key list.
    static SharedPtr MakeNullBlock() { return SharedPtr(static_cast<T*>(nullptr)); }

    SharedPtr(const SharedPtr& other) noexcept : m_block(other.m_block)
    {
        if (m_block)
            ++m_block->count;
    }
    SharedPtr(SharedPtr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ~SharedPtr() { Release(); }

    SharedPtr& operator=(const SharedPtr& other) noexcept
    {
        if (m_block != other.m_block) {
            ControlBlock* previous = m_block;
            m_block = other.m_block;
            if (m_block)
                ++m_block->count;
            ReleaseBlock(previous);
        }
        return *this;
    }
    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (this != &other) {
            ControlBlock* previous = m_block;
            m_block = other.m_block;
            other.m_block = nullptr;
            ReleaseBlock(previous);
        }
        return *this;
    }

    // Drops this reference; the pointer has no block afterwards.
    void Release() noexcept
    {
        ControlBlock* previous = m_block;
        m_block = nullptr;
        ReleaseBlock(previous);
    }

    T* Get() const noexcept { return m_block ? m_block->object : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    bool HasBlock() const noexcept { return m_block != nullptr; }
    const ControlBlock* GetBlock() const noexcept { return m_block; }
    int32_t GetCount() const noexcept { return m_block ? m_block->count : 0; }

private:
    static void ReleaseBlock(ControlBlock* block) noexcept
    {
        if (!block || --block->count > 0)
            return;
        if (block->ownsObject)
            delete block->object;
        block->~ControlBlock();
        if (FixedBlockSizeMemoryPool* pool = GetSharedPtrPool())
            pool->ReturnToPool(block, kBlockSize);
    }

    ControlBlock* m_block;
};
