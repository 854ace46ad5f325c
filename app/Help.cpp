/*
 * Puts a topic into the process's help path and opens the result through a replaceable function
 * pointer. For a plain web path without Internet access, a message box takes the place of the
 * shell call.
 */
#include "Help.h"

#include <shellapi.h>

#include "ActivationContext.h"
#include "NetworkInterfaces.h"
#include "ProcessState.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

ShellExecuteFunction g_shellExecute = ShellExecuteW;

}  // namespace

CPString FormatHelpTarget(const CPString& helpPath, const CPString& topic)
{
    int at = helpPath.Find(L"%s");
    if (at < 0)
        return helpPath;
    // In "C:\Help\%s.htm" the match is at 8: Left(8) gives "C:\Help\" and Mid(10) resumes at
    // ".htm".
    return helpPath.Left(at) + topic + helpPath.Mid(at + 2);
}

ShellExecuteFunction SetHelpShellExecute(ShellExecuteFunction function)
{
    ShellExecuteFunction previous = g_shellExecute;
    // The pointer stays non-null, so ShowHelpTopic can call it unchecked.
    g_shellExecute = function ? function : ShellExecuteW;
    return previous;
}

void ShowHelpTopic(const wchar_t* topic)
{
    CPString helpPath = ProcessState::GetHelpPath();
    // "https:" does not contain "http:", so such paths skip the check, as local ones do.
    if (helpPath.Find(L"http:") >= 0 && !NetworkInterfaces::CanUserAccessInternet()) {
        CPString text = TextResourceLoader::LoadStringW(TextId::NoInternetForHelp);
        CPString title = TextResourceLoader::LoadStringW(TextId::Help);
        ActivationContext::Scope scope;
        MessageBoxW(nullptr, text, title, MB_ICONWARNING);
        return;
    }
    CPString target = FormatHelpTarget(helpPath, CPString(topic));
    // Without a help path there is nothing to open (the shell would open the current folder instead).
    if (target.IsEmpty())
        return;
    g_shellExecute(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}
