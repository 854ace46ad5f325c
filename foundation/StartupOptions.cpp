/*
 * Turns the command line into options and then picks the text library to load. The narrow reader
 * widens its text and hands it to the wide one, so both share one parser. That parser takes values
 * through GetOptionValue, falls back to an unquoted book path and leaves the help path in
 * ProcessState.
 */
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

// "-f C:\Books\Sample.xpb" as a user types it: the book path without its double quotes, accepted when it
// is the only value on the line (no quotation mark anywhere, no other option), so that it cannot be mistaken
// for the start of another option's value. Empty otherwise.
CPString UnquotedOnlyBookPath(const CPString& line)
{
    CPString rest = line;
    rest.Trim();
    // The length test comes before GetAt(2), which needs a third character; a bare "-f" is refused
    // here.
    if (rest.Find(L'"') >= 0 || rest.GetLength() < 3 || rest.Left(2) != CPString(L"-f") ||
        (rest.GetAt(2) != L' ' && rest.GetAt(2) != L'\t'))
        return CPString();
    rest = rest.Mid(3);
    rest.Trim();
    // The added blank lets an option at the very end match too: "C:\A.xpb -t" is searched as
    // "C:\A.xpb -t " and refused.
    for (const wchar_t* option : {L" -p ", L" -t ", L" -^ ", L" -n ", L" -h ", L" -f "}) {
        if ((rest + L" ").Find(option) >= 0)
            return CPString();
    }
    return rest;
}

}  // namespace

CPString GetOptionValue(const CPString& commandLine, const CPString& option)
{
    if (option.IsEmpty())
        return CPString();
    int at = commandLine.Find(option.GetString());
    if (at < 0)
        return CPString();
    // For -p "C:\B.xpb" the rest starts behind -p, open is 1, close is 8 in the text after the
    // first quote, and the value is C:\B.xpb.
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
    // A quoted program name may hold blanks, so only the next quote ends it. The result points
    // into commandLine and is valid no longer than that text.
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
    if (options.bookPath.IsEmpty())
        options.bookPath = UnquotedOnlyBookPath(line);
    options.personalBookPath = GetOptionValue(line, L"-p");
    if (!options.bookPath.IsEmpty()) {
        // -t and -^ are switches that count as set by having a value that is not blank, whatever
        // it says: -t "0" locks as well.
        options.locked = !GetOptionValue(line, L"-t").IsEmpty();
        options.readOnly = !GetOptionValue(line, L"-^").IsEmpty();
        options.printerName = GetOptionValue(line, L"-n");
        options.helpPath = GetOptionValue(line, L"-h");
        if (options.helpPath.IsBlank())
            options.helpPath = ReadHelpPathFromRegistry();
    }
    // Set even without a book path, so that a help path from an earlier call does not linger.
    ProcessState::SetHelpPath(options.helpPath);
    return options;
}

void LoadTextLibrary(const CPString& printerName)
{
    ResourceLoader& textLoader = ProcessState::GetTextResourceLoader();
    if (printerName.IsEmpty()) {
        CPString language = TextResourceLoader::GetCurrentUserUILanguage();
        CPString folder = GetModuleFolder(ProcessState::GetModuleInstance());
        // The folder already ends with a backslash.
        const CPString path = TextResourceLoader::TextLibraryPath(folder, language);
        TextResourceLoader::Initialize(path.GetString(), false);
        textLoader.LoadDll(path.GetString());
    } else {
        // Declared ahead of both uses of its handle, so that the printer object outlives them.
        Printer printer;
        printer.CreateHandle(printerName.GetString());
        HANDLE handle = printer.GetPrinterHandle(false);
        TextResourceLoader::Initialize(handle, false);
        textLoader.LoadDll(TextResourceLoader::GenerateTextDllFilePath(handle).GetString());
    }
}
