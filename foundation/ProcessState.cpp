/*
 * Keeps the instance, the text loader and the help path in statics. The loader and the path are
 * constructed at their first use, so neither depends on the initialisation order of other globals.
 */
#include "ProcessState.h"

namespace {

HINSTANCE g_instance = nullptr;

CPString& HelpPath()
{
    static CPString helpPath;
    return helpPath;
}

}  // namespace

HINSTANCE ProcessState::GetModuleInstance()
{
    return g_instance ? g_instance : GetModuleHandleW(nullptr);
}

void ProcessState::SetModuleInstance(HINSTANCE instance)
{
    g_instance = instance;
}

ResourceLoader& ProcessState::GetTextResourceLoader()
{
    static ResourceLoader loader;
    return loader;
}

CPString ProcessState::GetHelpPath()
{
    return HelpPath();
}

void ProcessState::SetHelpPath(const CPString& helpPath)
{
    HelpPath() = helpPath;
}
