#include "ResourceLoader.h"

#include "TextLibraryFile.h"

ResourceLoader::ResourceLoader() : m_module(nullptr) {}

ResourceLoader::~ResourceLoader()
{
    if (m_module)
        FreeLibrary(m_module);
}

bool ResourceLoader::LoadDll(const wchar_t* path)
{
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
    if (!path)
        return false;
    // A text library path whose language folder has no library falls back as the process's text
    // library does, so that both loaders read the same language.
    m_module = TextLibraryFile::Load(TextLibraryFile::Resolve(CPString(path)).GetString());
    return m_module != nullptr;
}

CPString ResourceLoader::LoadStringW(UINT textId) const
{
    return TextLibraryFile::ReadString(m_module, textId);
}

HMODULE ResourceLoader::GetModule() const
{
    return m_module;
}
