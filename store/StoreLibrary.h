#pragma once
#include <windows.h>
#include <memory>
#include "CPString.h"
#include "BookFile.h"
#include "OperatingSystem.h"
#include "StoreFunctionTable.h"

// The store library p2fpd02.dll and its two entry-point tables (current format WPb..., old format Pb...).
// Found beside the executable (or at a path a test gives), loaded once, unloaded on destruction. A table
// exists only when every one of its eleven entry points was found.
class StoreLibrary
{
public:
    StoreLibrary() = default;
    ~StoreLibrary();
    StoreLibrary(const StoreLibrary&) = delete;
    StoreLibrary& operator=(const StoreLibrary&) = delete;

    // Looks for the library file; only a positive result is remembered. Returns found.
    bool Find();
    // Loads the library found and resolves both tables; stays bound once bound. Returns bound.
    bool Bind();
    // Test seam: the library file to use instead of the one beside the executable (ignored once bound).
    void SetPath(const CPString& path);
    // The path a test gave, or empty.
    CPString GivenPath() const { return m_pathGiven ? m_path : CPString(); }

    bool IsFound() const { return m_found; }
    bool IsBound() const { return m_bound; }
    // The table of a format, or null when the library lacks one of its entry points (or is not bound).
    const StoreFunctionTable* Table(bool currentFormat) const
    {
        return currentFormat ? m_currentTable.get() : m_oldTable.get();
    }

    // The store's close entry point of a format (see BookFile.h), or null when the library has none.
    PbCloseBookFn CloseEntry(bool currentFormat) const { return currentFormat ? m_closeCurrent : m_closeOld; }

    // The batch calls of a format, in the order of kPbCurrentBatchNames (begin, commit, cancel).
    enum BatchStep
    {
        BatchBegin = 0,
        BatchCommit,
        BatchCancel,
        BatchStepCount
    };
    // A batch call of a format; null unless the library has all three of that format.
    PbHandleCallFn BatchEntry(bool currentFormat, BatchStep step) const
    {
        return (currentFormat ? m_batchCurrent : m_batchOld)[step];
    }

    // The library's own copy of a book file (either format) under the store's lock, or null when the library
    // has none.
    WPbCopyPhonebookFn CopyEntry() const { return m_copy; }
    // The store's recovery of a damaged book (PbStoreLayout.h), or null when the library has none.
    WPbRecoverPhonebookFn RecoverEntry() const { return m_recover; }

    // The generation call of a format (WPbGetGeneration / PbGetGeneration); null when the library lacks it.
    typedef std::int32_t(PB_STORE_CALL* GenerationFn)(void* handle, std::uint64_t* generation, std::int32_t* code);
    GenerationFn GenerationEntry(bool currentFormat) const
    {
        return currentFormat ? m_generationCurrent : m_generationOld;
    }

private:
    CPString m_path;
    WPbCopyPhonebookFn m_copy = nullptr;
    WPbRecoverPhonebookFn m_recover = nullptr;
    GenerationFn m_generationCurrent = nullptr;
    GenerationFn m_generationOld = nullptr;
    PbCloseBookFn m_closeCurrent = nullptr;
    PbCloseBookFn m_closeOld = nullptr;
    PbHandleCallFn m_batchCurrent[BatchStepCount] = {};
    PbHandleCallFn m_batchOld[BatchStepCount] = {};
    bool m_pathGiven = false;
    bool m_found = false;
    bool m_bound = false;
    std::unique_ptr<StoreFunctionTable> m_currentTable;
    std::unique_ptr<StoreFunctionTable> m_oldTable;
    OperatingSystem m_system;
};
