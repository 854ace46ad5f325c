/*
 * Finds the store library's file, loads it and collects its entry points for both book formats.
 * Bind calls Find first, because Find settles the path to load, and then resolves the two function
 * tables and the optional calls from the same module. One complete table is enough to be bound;
 * with none, everything collected is cleared and the module unloaded. The addresses are usable
 * only while the module stays loaded.
 */
#include "StoreLibrary.h"

#include "ModuleFolder.h"

namespace {

// Resolves the three batch calls of one format; all three or none (a null module clears them).
void ResolveBatch(HMODULE module, const char* const (&names)[3], PbHandleCallFn (&entries)[3])
{
    bool complete = module != nullptr;
    for (int step = 0; step < 3; ++step) {
        entries[step] =
            module ? reinterpret_cast<PbHandleCallFn>(reinterpret_cast<void*>(::GetProcAddress(module, names[step])))
                   : nullptr;
        complete = complete && entries[step];
    }
    // A partial set is dropped, so a caller that gets the begin call can rely on commit and cancel
    // being there too.
    if (!complete) {
        for (PbHandleCallFn& entry : entries)
            entry = nullptr;
    }
}

}  // namespace

StoreLibrary::~StoreLibrary()
{
    // The tables hold addresses inside the module, so they go before it is unloaded.
    m_currentTable.reset();
    m_oldTable.reset();
    m_system.UnloadModule();
}

bool StoreLibrary::Find()
{
    if (m_found)
        return true;
    if (!m_pathGiven)
        m_path = GetModuleFolder(nullptr) + L"p2fpd02.dll";
    m_found = OperatingSystem::FileExists(m_path);
    return m_found;
}

void StoreLibrary::SetPath(const CPString& path)
{
    // Once bound, the entry points belong to the loaded module, so a new path would no longer
    // match them.
    if (m_bound)
        return;
    m_path = path;
    m_pathGiven = true;
    // Forgetting the earlier result makes the next Find check the new path.
    m_found = false;
}

bool StoreLibrary::Bind()
{
    if (!Find())
        return false;
    if (m_bound)
        return true;
    HMODULE module = m_system.LoadModule(m_path, false);
    if (!module)
        return false;

    auto current = std::make_unique<StoreFunctionTable>();
    // An incomplete table is discarded when Bind returns, so Table gives null for that format
    // while the other format can still work.
    if (current->Resolve(module, true))
        m_currentTable = std::move(current);
    auto old = std::make_unique<StoreFunctionTable>();
    if (old->Resolve(module, false))
        m_oldTable = std::move(old);
    m_bound = m_currentTable || m_oldTable;
    // Optional: a library without them leaves the closing of the file to the binding.
    m_closeCurrent =
        reinterpret_cast<PbCloseBookFn>(reinterpret_cast<void*>(::GetProcAddress(module, "WPbClosePhonebook")));
    m_closeOld = reinterpret_cast<PbCloseBookFn>(reinterpret_cast<void*>(::GetProcAddress(module, "PbClosePhonebook")));

    ResolveBatch(module, kPbCurrentBatchNames, m_batchCurrent);
    ResolveBatch(module, kPbOldBatchNames, m_batchOld);
    m_copy = reinterpret_cast<WPbCopyPhonebookFn>(reinterpret_cast<void*>(::GetProcAddress(module, kPbCopyName)));
    m_generationCurrent =
        reinterpret_cast<GenerationFn>(reinterpret_cast<void*>(::GetProcAddress(module, kPbCurrentGenerationName)));
    m_generationOld =
        reinterpret_cast<GenerationFn>(reinterpret_cast<void*>(::GetProcAddress(module, kPbOldGenerationName)));
    m_recover =
        reinterpret_cast<WPbRecoverPhonebookFn>(reinterpret_cast<void*>(::GetProcAddress(module, kPbRecoverName)));

    // A library with no complete table is of no use; keep nothing of it, so that the next call tries again.
    if (!m_bound) {
        m_closeCurrent = m_closeOld = nullptr;
        m_copy = nullptr;
        m_generationCurrent = m_generationOld = nullptr;
        m_recover = nullptr;
        // A null module makes ResolveBatch clear all three entries.
        ResolveBatch(nullptr, kPbCurrentBatchNames, m_batchCurrent);
        ResolveBatch(nullptr, kPbOldBatchNames, m_batchOld);
        m_system.UnloadModule();
    }
    return m_bound;
}
