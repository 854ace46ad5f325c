#include "StartupOptions.h"

#include "Printer.h"
#include "ProcessState.h"
#include "RegistryKey.h"
#include "TextResourceLoader.h"

namespace {

constexpr wchar_t kHelpPathKey[] = L"Software\\Pellam\\PhoneBookAppHelpPath";
constexpr wchar_t kHelpPathValue[] = L"HelpPath";

CPString ReadHelpPathFromRegistry()
{
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, machine, kHelpPathKey, KEY_READ))
        return CPString();
    return key.GetStringValue(kHelpPathValue, L"");
}

}  // namespace

CPString GetOptionValue(const CPString& commandLine, const CPString& option)
{
    if (option.IsEmpty())
        return CPString();
    int at = commandLine.Find(option.GetString());
    if (at < 0)
        return CPString();
    CPString rest = commandLine.Right(commandLine.GetLength() - at - option.GetLength());
    int open = rest.Find(L'"');
    if (open < 0)
        return CPString();
    rest = rest.Mid(open + 1);
    int close = rest.Find(L'"');
    if (close < 0)
        return CPString();
    CPString value = rest.Left(close);
    value.Trim();
    return value;
}

CommandLineOptions ReadStartupOptions(const char* commandLine)
{
    const CPString line(commandLine ? commandLine : "");
    return ReadWideStartupOptions(line.GetString());
}

const wchar_t* ArgumentsOf(const wchar_t* commandLine)
{
    if (!commandLine)
        return L"";
    const wchar_t* at = commandLine;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at == L'"')
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}

CommandLineOptions ReadWideStartupOptions(const wchar_t* commandLine)
{
    const CPString line(commandLine ? commandLine : L"");
    CommandLineOptions options;
    options.bookPath = GetOptionValue(line, L"-f");
    options.personalBookPath = GetOptionValue(line, L"-p");
    if (!options.bookPath.IsEmpty()) {
        options.locked = !GetOptionValue(line, L"-t").IsEmpty();
        options.readOnly = !GetOptionValue(line, L"-^").IsEmpty();
        options.printerName = GetOptionValue(line, L"-n");
        options.helpPath = GetOptionValue(line, L"-h");
        if (options.helpPath.IsBlank())
            options.helpPath = ReadHelpPathFromRegistry();
    }
    ProcessState::SetHelpPath(options.helpPath);
    return options;
}

void LoadTextLibrary(const CPString& printerName)
{
    ResourceLoader& textLoader = ProcessState::GetTextResourceLoader();
    if (printerName.IsEmpty()) {
        CPString language = TextResourceLoader::GetCurrentUserUILanguage();
        CPString folder = GetModuleFolder(ProcessState::GetModuleInstance());
        const CPString path = TextResourceLoader::TextLibraryPath(folder, language);
        TextResourceLoader::Initialize(path.GetString(), false);
        textLoader.LoadDll(path.GetString());
    } else {
        Printer printer;
        printer.CreateHandle(printerName.GetString());
        HANDLE handle = printer.GetPrinterHandle(false);
        TextResourceLoader::Initialize(handle, false);
        textLoader.LoadDll(TextResourceLoader::GenerateTextDllFilePath(handle).GetString());
    }
}
