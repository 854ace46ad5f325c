#include "StoreLibrary.h"

#include "ModuleFolder.h"

StoreLibrary::~StoreLibrary()
{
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
    if (m_bound)
        return;
    m_path = path;
    m_pathGiven = true;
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

    // A library with no complete table is of no use; keep nothing of it, so that the next call tries again.
    if (!m_bound) {
        m_closeCurrent = m_closeOld = nullptr;
        m_system.UnloadModule();
    }
    return m_bound;
}
