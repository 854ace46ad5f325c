// The conversion of an old-format book into a current-format book beside it.
#include "PhonebookDB.h"
#include "SystemErrorText.h"

#include <map>
#include "StoreText.h"
#include "TextIds.h"

using storetext::FormatText;
using storetext::LoadText;

namespace {

// Where the file name starts: after the last backslash, slash or drive colon.
int FileNameStart(const CPString& path)
{
    int start = 0;
    for (int i = 0; i < path.GetLength(); ++i) {
        const wchar_t c = path.GetAt(i);
        if (c == L'\\' || c == L'/' || c == L':')
            start = i + 1;
    }
    return start;
}

}  // namespace

CPString PhonebookDB::ConversionTarget(const CPString& path)
{
    const int name = FileNameStart(path);
    const int dot = path.ReverseFind(L'.');
    if (dot >= name && dot > 0)
        return path.Left(dot + 1) + L"xpb";
    return path + L".xpb";
}

CPString PhonebookDB::ConversionTemporary(const CPString& target)
{
    // Beside the target, so that the move into place stays on one volume; a name the book dialogs never
    // list, the same for every try, so that one left by a cut conversion is replaced by the next.
    const int name = FileNameStart(target);
    return target.Left(name) + L"~" + target.Mid(name) + L".tmp";
}

int PhonebookDB::CountRecords()
{
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return -1;
    int count = 0;
    uint16_t cursor = PB_CURSOR_FIRST;
    int code = kCodeOk;
    while (ReadNextRecord(*pbe, cursor, code) && count <= kMaxRecords + 1) {
        ++count;
        pbe->Clear();
    }
    return code == kCodeOk ? count : -1;
}

bool PhonebookDB::ConvertToCurrentFormat()
{
    const CPString sourcePath = m_path;
    if (sourcePath.IsEmpty())
        return false;

    const bool opened = Reopen(sourcePath, false);
    const bool convertible = opened && !m_readOnly && !m_currentFormat;
    Close();
    if (!convertible)
        return false;

    const CPString target = ConversionTarget(sourcePath);
    m_path = target;

    // An old-format book whose name already ends in "xpb" would be its own target: replacing it would
    // destroy the book being converted.
    if (target.CompareNoCase(sourcePath) == 0)
        return false;

    if (OperatingSystem::FileExists(target)) {
        const CPString title = LoadText(TextId::ConvertTitle);
        const DWORD attributes = GetFileAttributesW(target);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            m_notifier->ShowMessageBox(nullptr, title, LoadText(TextId::TargetReadOnly), MB_OK);
            return false;
        }
        if (m_notifier->ShowMessageBox(nullptr, title, LoadText(TextId::OverwriteConfirm), MB_OKCANCEL) != IDOK)
            return false;
        // The existing book stays until the new one is complete and takes its place.
    }

    // The new book is written under a temporary name and moved into place only when complete, so that a
    // conversion cut short (a crash, a killed process, a full drive) never leaves a half book at the
    // target's name. A temporary left by an earlier cut is replaced.
    const CPString temporary = ConversionTemporary(target);
    SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary);

    DWORD failure = ERROR_SUCCESS;
    int failedCode = kCodeOk;
    bool readFailed = false;
    bool countMismatch = false;
    int written = 0;
    int expected = 0;
    bool result = false;
    {
        PhonebookDB source;
        source.SetOwnerWindow(m_ownerWindow);
        source.SetNotifier(m_notifier);
        if (!m_library.GivenPath().IsEmpty())
            source.SetStoreLibraryPath(m_library.GivenPath());
        source.FindStoreLibrary();
        if (source.Reopen(sourcePath, true)) {
            SetLastError(ERROR_SUCCESS);
            result = Create(temporary);
            if (!result)
                failure = GetLastError();
            std::unique_ptr<PbeBuffer> full = result ? source.CreatePbe() : nullptr;
            if (result && !full)
                result = false;
            // The whole conversion is one batch of the new book: written at once when complete, which is
            // far quicker than a commit per record and membership. Without batch calls in the library each
            // change is written on its own.
            const bool batch = result && SupportsBatches();
            if (batch) {
                failedCode = BeginChanges();
                result = failedCode == kCodeOk;
            }
            // Identifiers of the entries in the old book and in the new one, noted as the entries are written:
            // memberships travel by identifier, so that a member without a fax number (which the store
            // accepts) is carried too, and no member is looked up by name.
            std::map<WORD, WORD> newIds;
            uint16_t cursor = PB_CURSOR_FIRST;
            int read = 0;
            while (result) {
                full->Clear();
                // The whole record as the old book holds it (every extra field, the one the program does not
                // show included, and a group's members), converted field by field. Entries come before groups.
                // A read that fails is never taken for the end of the book: the conversion fails with it.
                int readCode = kCodeOk;
                if (!source.ReadNextRecord(*full, cursor, readCode)) {
                    if (readCode != kCodeOk) {
                        failedCode = readCode;
                        readFailed = true;
                        result = false;
                    }
                    break;
                }
                ++read;
                const WORD oldId = full->GetId();
                if (full->GetKind() == PB_KIND_ENTRY) {
                    SetLastError(ERROR_SUCCESS);
                    full->SetId(0);
                    failedCode = AddEntry(*full, false);
                    result = failedCode == kCodeOk;
                    if (result)
                        newIds[oldId] = full->GetId();
                    else
                        failure = GetLastError();
                    continue;
                }
                // The name as the old book holds it, not a bracketed copy cut to the name field, so that a
                // 31-character name keeps its last character.
                const CPString groupName = full->GetName();
                SetLastError(ERROR_SUCCESS);
                WORD groupId = 0;
                result = AddGroup(groupName, &groupId, false);
                if (!result)
                    failure = GetLastError();
                for (int m = 0; result && m < full->GetMemberCount(); ++m) {
                    const auto member = newIds.find(full->GetMember(m));
                    if (member == newIds.end())
                        continue;  // not an entry of the old book: nothing to carry
                    SetLastError(ERROR_SUCCESS);
                    failedCode = CallAddToGroup(groupId, member->second);
                    result = failedCode == kCodeOk;
                    if (!result)
                        failure = GetLastError();
                }
            }
            if (batch && result) {
                SetLastError(ERROR_SUCCESS);
                failedCode = CommitChanges();
                result = failedCode == kCodeOk;
                if (!result)
                    failure = GetLastError();
            } else if (batch) {
                CancelChanges();
            }
            // The new book must hold as many records as were read from the old one.
            if (result) {
                written = CountRecords();
                result = written == read;
                countMismatch = !result;
                expected = read;
            }
            source.Close();
        } else {
            // The open's own message has been shown; nothing was written.
            return false;
        }
    }
    Close();
    m_path = target;

    if (result) {
        SetLastError(ERROR_SUCCESS);
        result = MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        if (!result)
            failure = GetLastError();
    }
    if (result)
        return true;

    // Nothing of a failed conversion stays: the user would take a partial book for a complete one, and
    // opening the old book would never offer the conversion again.
    DeleteFileW(temporary);
    CPString reason;
    if (countMismatch)
        reason = FormatText(TextId::ConvertCountMismatch, written, expected);
    else if (readFailed)
        reason = storetext::StoreReadReason(failedCode);
    else if (failure != ERROR_SUCCESS)
        reason = SystemErrorText(failure);
    if (reason.IsEmpty())
        reason = storetext::StoreReason(failedCode == kCodeOk ? PB_E_IO : failedCode);
    ShowStoreMessage(LoadText(TextId::ConvertTitle), FormatText(TextId::ConvertFailedMessage, reason.GetString()));
    return false;
}
