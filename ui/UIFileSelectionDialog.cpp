/*
 * Runs the system's open or save dialog and keeps the strings its record points into. The
 * constructor zeroes the record and stores the owner and flags; Show fills in the rest, runs the
 * dialog, takes the string pointers out again and lets AcceptSelection decide the result. The
 * library's entry points are looked up once and shared by all instances. BuildFilterList and
 * BuildFilter make the zero-separated filter that the constructor takes.
 */
#include "UIFileSelectionDialog.h"
#include <cstring>
#include <mutex>
#include "ActivationContext.h"
#include "RuntimeLink.h"
#include "SystemLibraries.h"
#include "TextResourceLoader.h"

namespace {
constexpr DWORD kRecordSize = 152;
constexpr int kFileTitleMax = 513;
// In characters, not bytes. The same constant sizes the string buffer and tells the dialog its
// limit; a larger limit than buffer would let the dialog write past the end.
constexpr int kFileNameMax = 261;
constexpr UINT kPhoneBookFilterLabel = 1585;

using GetFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
using ExtendedErrorFn = DWORD(WINAPI*)();

// Comdlg32.dll, loaded on first use for the whole process and never unloaded.
struct CommonDialogs
{
    GetFileNameFn getOpen = nullptr;
    GetFileNameFn getSave = nullptr;
    ExtendedErrorFn extendedError = nullptr;
};

// A failed load also counts as the one call: the pointers then stay null for the life of the
// process, so callers must test each before use.
const CommonDialogs& Dialogs()
{
    static CommonDialogs functions;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = ::LoadLibraryW(L"Comdlg32.dll");
        if (!module)
            return;
        functions.getOpen = GetProc<GetFileNameFn>(module, "GetOpenFileNameW");
        functions.getSave = GetProc<GetFileNameFn>(module, "GetSaveFileNameW");
        functions.extendedError = GetProc<ExtendedErrorFn>(module, "CommDlgExtendedError");
    });
    return functions;
}

// The result points into text, which must stay alive and unchanged while the pointer is in use.
const wchar_t* OrNull(const CPString& text)
{
    return text.IsEmpty() ? nullptr : text.GetString();
}
}  // namespace

// The size depends on the target: a 32-bit build has a smaller record and stops here instead of
// passing a wrong lStructSize.
static_assert(sizeof(OPENFILENAMEW) == kRecordSize, "the full file-dialog record");

UIFileSelectionDialog::UIFileSelectionDialog(bool saveStyle, const wchar_t* defaultExt, const wchar_t* initialFileName,
                                             DWORD flags, const ByteBuffer& filter, HWND owner)
    : defaultExtension(defaultExt), m_saveStyle(saveStyle), m_filter(filter), m_fileName(initialFileName)
{
    // Show does not set every field, so the reserved ones, for example, rely on this zeroing.
    std::memset(&m_ofn, 0, sizeof(m_ofn));
    m_ofn.hwndOwner = owner;
    m_ofn.Flags = flags | OFN_EXPLORER;
}

// Memberwise copying is enough because Show nulls the record's string pointers before it returns.
// A copy made while Show runs would point into the other object's strings.
UIFileSelectionDialog::UIFileSelectionDialog(const UIFileSelectionDialog& other) = default;
UIFileSelectionDialog& UIFileSelectionDialog::operator=(const UIFileSelectionDialog& other) = default;
UIFileSelectionDialog::~UIFileSelectionDialog() = default;

// Replaces the earlier flags instead of adding to them.
void UIFileSelectionDialog::SetFlags(DWORD flags)
{
    m_ofn.Flags = flags | OFN_EXPLORER;
}

CPString UIFileSelectionDialog::GetSelectedPath() const
{
    return m_hasResult ? m_fileName : CPString();
}

// The base class accepts every choice. An override can refuse one and report why through the
// reference, which is the caller's extendedError.
bool UIFileSelectionDialog::AcceptSelection(DWORD&)
{
    return true;
}

bool UIFileSelectionDialog::Show(DWORD& extendedError)
{
    m_ofn.lStructSize = kRecordSize;
    m_ofn.lpstrFileTitle = m_fileTitle.GetBuffer(kFileTitleMax);
    m_ofn.nMaxFileTitle = kFileTitleMax;
    m_ofn.lpstrFilter = m_filter.getDword() ? reinterpret_cast<const wchar_t*>(m_filter.getLpbyte()) : nullptr;
    m_ofn.lpstrCustomFilter = nullptr;
    m_ofn.nMaxCustFilter = 0;
    // With no custom filter the dialog starts on the first filter entry. The dialog writes the
    // user's choice back here, so it is reset for each run.
    m_ofn.nFilterIndex = 0;
    // Used both ways: the dialog reads the starting name from this buffer and writes the chosen
    // path into it.
    m_ofn.lpstrFile = m_fileName.GetBuffer(kFileNameMax);
    m_ofn.nMaxFile = kFileNameMax;
    m_ofn.lpstrInitialDir = OrNull(initialDirectory);
    m_ofn.lpstrTitle = OrNull(title);
    m_ofn.lpstrDefExt = OrNull(defaultExtension);
    // A template set by a derived class survives only together with its flag; the hook and its
    // data below follow the same rule.
    if (!(m_ofn.Flags & OFN_ENABLETEMPLATE)) {
        m_ofn.hInstance = nullptr;
        m_ofn.lpTemplateName = nullptr;
    }
    if (!(m_ofn.Flags & OFN_ENABLEHOOK)) {
        m_ofn.lpfnHook = nullptr;
        m_ofn.lCustData = 0;
    }

    // The dialog browses through the shell, which wants COM on this thread.
    systemlib::EnsureComApartment();
    const CommonDialogs& dialogs = Dialogs();
    // Null when the library or function is missing; chosen then stays FALSE and error 0, which
    // callers see as a cancel.
    const GetFileNameFn run = m_saveStyle ? dialogs.getSave : dialogs.getOpen;
    BOOL chosen = FALSE;
    DWORD error = 0;
    {
        // The system dialog uses the same common controls as the rest of the program.
        ActivationContext::Scope manifest;
        if (run) {
            chosen = run(&m_ofn);
            // FALSE alone does not tell a cancel from a failure. The code is read at once, since
            // it describes the latest common dialog call.
            if (!chosen && dialogs.extendedError)
                error = dialogs.extendedError();
        }
    }
    // Taken before the string cleanup, which may change it, and put back on the failure path.
    const DWORD lastError = ::GetLastError();

    m_fileName.ReleaseBuffer(-1);
    m_fileTitle.ReleaseBuffer(-1);
    // The record points into the strings only while Show runs.
    m_ofn.lpstrFile = nullptr;
    m_ofn.lpstrFileTitle = nullptr;
    m_ofn.lpstrFilter = nullptr;
    m_ofn.lpstrInitialDir = nullptr;
    m_ofn.lpstrTitle = nullptr;
    m_ofn.lpstrDefExt = nullptr;

    if (!chosen) {
        // Written only on this path; after a choice the caller's value stays as it was unless
        // AcceptSelection changes it.
        extendedError = error;
        ::SetLastError(lastError);
        return false;
    }
    // Set before AcceptSelection so that an override can already read the path through
    // GetSelectedPath.
    m_hasResult = true;
    return AcceptSelection(extendedError);
}

// The label "Text Files" with the pattern "*.txt" gives "Text Files (*.txt)", zero, "*.txt", zero,
// and the closing zero.
ByteBuffer UIFileSelectionDialog::BuildFilterList(std::span<const UINT> labelIds,
                                                  std::span<const wchar_t* const> patterns)
{
    ByteBuffer buffer;
    const size_t count = labelIds.size() < patterns.size() ? labelIds.size() : patterns.size();
    for (size_t i = 0; i < count; ++i) {
        // The label shows its patterns ("Phone Books (*.xpb; *.pb)"), as the system's dialogs do; a label
        // that names them already ("Text Files (*.txt)") stays as it is.
        CPString label = TextResourceLoader::LoadStringW(labelIds[i]);
        // The whole pattern text is searched for, so a label that lists the same patterns with
        // different spacing gets them added again.
        if (patterns[i] && *patterns[i] && label.Find(patterns[i]) < 0)
            label += CPString(L" (") + patterns[i] + L")";
        buffer.append(label.GetString());
        buffer.appendNullChar();
        buffer.append(patterns[i] ? patterns[i] : L"");
        buffer.appendNullChar();
    }
    // Marks the end of the list; without it the dialog would read on past the last pattern.
    buffer.appendNullChar();
    return buffer;
}

ByteBuffer UIFileSelectionDialog::BuildFilter(const wchar_t* pattern)
{
    const UINT label[] = {kPhoneBookFilterLabel};
    const wchar_t* const patterns[] = {pattern};
    return BuildFilterList(label, patterns);
}
