#include "Help.h"

#include <shellapi.h>

#include <vector>

#include "NetworkInterfaces.h"
#include "ProcessState.h"
#include "StartupOptions.h"
#include "SystemLibraries.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"

namespace {

ShellExecuteFunction g_shellExecute = systemlib::ShellExecuteW;

// The longest address handed to the shell, terminator included. The URL limit of the Internet functions
// is 2084 (a 32-character scheme, "://" with its terminator, a 2048-character rest), but the shell puts the
// address into its handler's command line together with the handler's path (up to MAX_PATH) in a buffer
// of 2048 characters: Wine's shell overruns its stack with addresses of about 1,960 characters already.
constexpr int kMaxAddressLength = 2048 - MAX_PATH;

constexpr wchar_t kFallbackHelpLanguage[] = L"en-US";

void ShowHelpWarning(UINT textId)
{
    CPString text = TextResourceLoader::LoadStringW(textId);
    CPString title = TextResourceLoader::LoadStringW(TextId::Help);
    UserMessageBox(nullptr, title, text, MB_ICONWARNING);
}

// The length of a scheme ("http" in "http://..."): letters, digits, '+', '-' and '.' after a letter, up to
// the first colon. 0 when target does not start with one, or when it is a single letter (a drive: "C:").
int SchemeLength(const CPString& target)
{
    int colon = target.Find(L':');
    if (colon < 2)
        return 0;
    for (int i = 0; i < colon; ++i) {
        wchar_t c = target.GetAt(i);
        bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        bool other = (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
        if (!letter && !(i > 0 && other))
            return 0;
    }
    return colon;
}

bool FileExists(const CPString& path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CALLBACK TakeFirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

// The language of the loaded text library as a folder name ("de-DE"): the language of its string table
// (the block that holds text 1), else the user's interface language. The library is loaded as a data file,
// so its file name cannot be asked for.
CPString TextLibraryLanguage()
{
    HMODULE library = TextResourceLoader::GetModule();
    WORD language = 0;
    if (library)
        EnumResourceLanguagesW(library, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(1), TakeFirstLanguage,
                               reinterpret_cast<LONG_PTR>(&language));
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (language && LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
        return CPString(name);
    return TextResourceLoader::GetCurrentUserUILanguage();
}

}  // namespace

CPString FormatHelpTarget(const CPString& helpPath, const CPString& topic)
{
    int at = helpPath.Find(L"%s");
    if (at < 0)
        return helpPath;
    return helpPath.Left(at) + topic + helpPath.Mid(at + 2);
}

bool HelpTargetFitsShell(const CPString& target)
{
    int scheme = SchemeLength(target);
    if (scheme == 0)
        return target.GetLength() < MAX_PATH;
    if (target.Left(scheme).CompareNoCase(L"file") != 0)
        return target.GetLength() < kMaxAddressLength;
    // The shell turns a file: address into its path first. Escapes only lengthen an address, so one that
    // cannot be turned into a path is judged by its own length.
    std::vector<wchar_t> path(target.GetLength() + 1);
    DWORD length = static_cast<DWORD>(path.size());
    if (systemlib::PathCreateFromUrlW(target, path.data(), &length, 0) == S_OK)
        return static_cast<int>(wcslen(path.data())) < MAX_PATH;
    return target.GetLength() < MAX_PATH;
}

CPString FileAddressOfFolder(const CPString& folder)
{
    CPString address = L"file:";
    if (folder.Left(2) == CPString(L"\\\\"))
        address += L"//";  // \\server\share\ -> file://server/share/
    else
        address += L"///";  // C:\Folder\ -> file:///C:/Folder/
    int start = folder.Left(2) == CPString(L"\\\\") ? 2 : 0;
    for (int i = start; i < folder.GetLength(); ++i) {
        wchar_t c = folder.GetAt(i);
        if (c == L'\\') {
            address += L'/';
        } else if (c <= L' ' || c == L'%' || c == L'#' || c == L'?' || c == 0x7F) {
            CPString escaped;
            escaped.Format(L"%%%02X", static_cast<unsigned>(c));
            address += escaped;
        } else {
            address += c;
        }
    }
    if (address.GetAt(address.GetLength() - 1) != L'/')
        address += L'/';
    return address;
}

CPString DefaultHelpPath(const CPString& programFolder)
{
    if (programFolder.IsEmpty())
        return CPString();
    const CPString languages[] = {TextLibraryLanguage(), CPString(kFallbackHelpLanguage)};
    for (const CPString& language : languages) {
        if (language.IsEmpty())
            continue;
        CPString folder = programFolder + L"Help\\" + language + L"\\";
        if (FileExists(folder + L"index.htm"))
            return FileAddressOfFolder(folder) + L"%s.htm";
    }
    return CPString();
}

void UseShippedHelpWhenNoneGiven()
{
    if (ProcessState::GetHelpPath().IsBlank())
        ProcessState::SetHelpPath(DefaultHelpPath(GetModuleFolder(nullptr)));
}

ShellExecuteFunction SetHelpShellExecute(ShellExecuteFunction function)
{
    ShellExecuteFunction previous = g_shellExecute;
    g_shellExecute = function ? function : systemlib::ShellExecuteW;
    return previous;
}

void ShowHelpTopic(const wchar_t* topic)
{
    CPString helpPath = ProcessState::GetHelpPath();
    if (helpPath.Find(L"http:") >= 0 && !NetworkInterfaces::CanUserAccessInternet()) {
        ShowHelpWarning(TextId::NoInternetForHelp);
        return;
    }
    CPString target = FormatHelpTarget(helpPath, CPString(topic));
    // Without a help path there is nothing to open (the shell would open the current folder instead).
    if (target.IsEmpty())
        return;
    if (!HelpTargetFitsShell(target)) {
        ShowHelpWarning(TextId::HelpLocationTooLong);
        return;
    }
    const INT_PTR answer =
        reinterpret_cast<INT_PTR>(g_shellExecute(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL));
    if (answer > 32)
        return;
    // The shell could not show the page: say where it is and why, so that the user can open it another way.
    CPString location = target;
    if (SchemeLength(target) > 0 && target.Left(SchemeLength(target)).CompareNoCase(L"file") == 0) {
        std::vector<wchar_t> path(target.GetLength() + 1);
        DWORD length = static_cast<DWORD>(path.size());
        if (systemlib::PathCreateFromUrlW(target, path.data(), &length, 0) == S_OK)
            location = CPString(path.data());
    }
    const bool missing = answer == SE_ERR_FNF || answer == SE_ERR_PNF;
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(missing ? TextId::HelpPageNotFound : TextId::HelpNoProgram).GetString(),
                location.GetString());
    UserMessageBox(nullptr, TextResourceLoader::LoadStringW(TextId::Help), text, MB_ICONWARNING);
}
