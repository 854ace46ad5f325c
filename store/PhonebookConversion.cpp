// The conversion of an old-format book into a current-format book beside it.
#include "PhonebookDB.h"

#include "StoreText.h"
#include "TextIds.h"

using storetext::LoadText;

CPString PhonebookDB::ConversionTarget(const CPString& path)
{
    const int dot = path.ReverseFind(L'.');
    return (dot >= 0 ? path.Left(dot + 1) : CPString()) + L"xpb";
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

    if (OperatingSystem::FileExists(target))
    {
        const CPString title = LoadText(TextId::ConvertTitle);
        const DWORD attributes = GetFileAttributesW(target);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        {
            m_notifier->ShowMessageBox(nullptr, title, LoadText(TextId::TargetReadOnly), MB_OK);
            return false;
        }
        if (m_notifier->ShowMessageBox(nullptr, title, LoadText(TextId::OverwriteConfirm), MB_OKCANCEL) != IDOK)
            return false;
        if (!DeleteFileW(target))
            return false;
    }

    bool result = false;
    bool created = false;
    {
        PhonebookDB source;
        source.SetOwnerWindow(m_ownerWindow);
        source.SetNotifier(m_notifier);
        if (!m_library.GivenPath().IsEmpty())
            source.SetStoreLibraryPath(m_library.GivenPath());
        source.FindStoreLibrary();
        if (source.Reopen(sourcePath, true))
        {
            RecordList records;
            source.SetSearchText(CPString());
            source.Enumerate(records, true);

            created = Create(target);
            if (created)
            {
                result = true;
                std::unique_ptr<PbeBuffer> pbe = CreatePbe();
                if (!pbe)
                    result = false;
                for (size_t i = 0; result && i < records.size(); ++i)
                {
                    const PhonebookEntry* record = records[i].Get();
                    if (!record)
                        continue;
                    pbe->Clear();
                    EntryToPbe(*pbe, *record);
                    if (pbe->GetKind() == PB_KIND_ENTRY)
                    {
                        result = AddEntry(*pbe, false) == kCodeOk;
                        continue;
                    }
                    result = source.LoadGroup(static_cast<WORD>(record->id & 0xFFFF));
                    if (!result)
                        continue;
                    // The name as the old book holds it (the loaded group), not the record's bracketed
                    // copy: that one is cut to the name field, so a 31-character name would lose its last
                    // character, and two names differing only there would collide as duplicates.
                    const CPString groupName = source.GetWorkEntry()->GetName();
                    RecordList members;
                    source.GetGroupMembers(members);
                    result = AddGroup(groupName, nullptr, false);
                    if (result && !members.empty() && GetWorkEntry())
                        result = AddGroupMembers(GetWorkEntry()->GetId(), members);
                }
            }
            source.Close();
        }
    }
    Close();

    // A book that was only partly filled must not stay beside the old one: the user would take it for a
    // complete conversion, and opening the old book would never offer the conversion again.
    if (!result && (created || OperatingSystem::FileExists(target)))
        DeleteFileW(target);
    return result;
}
