// The duplicate finder, the merge of duplicates and the search for a number in its other written form.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include "CPhonebook.h"
#include "FaxLineKey.h"
#include "NameKey.h"
#include "NumberingPlan.h"
#include "UserRegion.h"

// Each pass over the store borrows the binding's search text: a method sets the text it needs,
// enumerates into a record list and then puts m_searchText back. Two entries count as duplicates
// when both FaxLineKey::Make of the number, read in the numbering plan chosen here, and
// NameKey::Make of the name agree. That plan is the user's region from the first use on, unless
// SetNumberingPlan has set another. The merge runs as one store batch inside one undo scope, so
// once the batch has begun every exit has to end it.
const NumberingPlan& CPhonebook::GetNumberingPlan()
{
    if (!m_numberingPlan)
        m_numberingPlan = &UserRegion::Current();
    return *m_numberingPlan;
}

// The first pass fills m_results with the text as typed. Further passes run only when it
// succeeded, the text is not empty and FaxLineKey knows other forms of it.
int CPhonebook::EnumerateWithOtherNumberForm(bool includeGroups)
{
    m_db.SetSearchText(m_searchText);
    int code = m_db.Enumerate(m_results, includeGroups);
    if (code != PhonebookDB::kCodeOk || m_searchText.IsEmpty())
        return code;
    const std::vector<std::wstring> others = FaxLineKey::OtherForms(m_searchText.GetString(), GetNumberingPlan());
    if (others.empty())
        return code;
    // A pass per other form; the records they add come after those of the first (the list is sorted when
    // filled), each once.
    std::vector<int32_t> ids;
    ids.reserve(m_results.size());
    for (const SharedPtr<PhonebookEntry>& held : m_results) {
        if (held)
            ids.push_back(held->id);
    }
    // The binary_search below needs the identifiers in ascending order.
    std::sort(ids.begin(), ids.end());
    for (const std::wstring& other : others) {
        RecordList more;
        m_db.SetSearchText(CPString(other.c_str()));
        code = m_db.Enumerate(more, includeGroups);
        for (const SharedPtr<PhonebookEntry>& held : more) {
            if (m_results.size() > static_cast<size_t>(PhonebookDB::kMaxRecords))
                break;
            if (held && !std::binary_search(ids.begin(), ids.end(), held->id))
                m_results.push_back(held);
        }
        // The identifiers are rebuilt after each form, so a record found by two forms is added
        // once. With 3 and 7 held, a form that finds 7 and 9 adds only 9, and a later form that
        // finds 9 adds nothing.
        ids.clear();
        for (const SharedPtr<PhonebookEntry>& held : m_results) {
            if (held)
                ids.push_back(held->id);
        }
        std::sort(ids.begin(), ids.end());
        // Tested after the merging, so records read before a failed pass stay in m_results while
        // the code reports the failure.
        if (code != PhonebookDB::kCodeOk)
            break;
    }
    m_db.SetSearchText(m_searchText);
    return code;
}

int CPhonebook::FindDuplicates(std::vector<RecordList>& groups)
{
    groups.clear();
    RecordList entries;
    m_db.SetSearchText(CPString());
    const int code = m_db.Enumerate(entries, false);
    m_db.SetSearchText(m_searchText);

    const NumberingPlan& plan = GetNumberingPlan();
    // Maps a key to an index into all; an index stays valid when push_back reallocates the vector,
    // a pointer would not.
    std::map<std::pair<std::wstring, std::wstring>, size_t> byKey;
    std::vector<RecordList> all;
    for (const SharedPtr<PhonebookEntry>& held : entries) {
        if (!held || held->IsGroup())
            continue;
        std::wstring line = FaxLineKey::Make(held->faxNumber, plan);
        if (line.empty())
            continue;
        auto key = std::make_pair(std::move(line), NameKey::Make(held->name));
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            byKey.emplace(std::move(key), all.size());
            all.push_back(RecordList{held});
        } else {
            all[found->second].push_back(held);
        }
    }
    // Entries with keys A, B, A, C make three lists in all, and only the one for A, with two
    // entries, is handed out.
    for (RecordList& group : all) {
        if (group.size() > 1)
            groups.push_back(std::move(group));
    }
    // The stable sort keeps groups whose first names differ only in case in the order the store
    // gave them.
    std::stable_sort(groups.begin(), groups.end(), [](const RecordList& a, const RecordList& b) {
        return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.front()->name, -1, b.front()->name, -1) ==
               CSTR_LESS_THAN;
    });
    return code;
}

std::wstring CPhonebook::DuplicateKey(const wchar_t* name, const wchar_t* faxNumber)
{
    std::wstring key = FaxLineKey::Make(faxNumber, GetNumberingPlan());
    if (key.empty())
        return key;
    key += L'\n';
    key += NameKey::Make(name);
    return key;
}

std::unordered_set<std::wstring> CPhonebook::ReadDuplicateKeys()
{
    std::unordered_set<std::wstring> keys;
    RecordList entries;
    m_db.SetSearchText(CPString());
    m_db.Enumerate(entries, false);
    m_db.SetSearchText(m_searchText);
    for (const SharedPtr<PhonebookEntry>& held : entries) {
        if (held && !held->IsGroup())
            keys.insert(DuplicateKey(held->name, held->faxNumber));
    }
    // Entries whose number yields no line all share the empty key; it is dropped so that they
    // match nothing.
    keys.erase(std::wstring());
    return keys;
}

bool CPhonebook::MergeEntries(const MergePlan& plan)
{
    // 0xFFFF is the default of keptId and means that no entry was chosen to stay.
    if (plan.removedIds.empty() || plan.keptId == 0xFFFF || !m_db.IsOpen())
        return false;
    std::unique_ptr<PbeBuffer> kept = m_db.CreatePbe();
    if (!kept)
        return false;
    // The whole merge is one step to undo.
    UndoHistory::Scope undoStep(m_undo, UndoHistory::Kind::Merge);
    if (!m_db.BeginUserChanges())
        return false;
    // Every failure below ends here: the batch is dropped and the book stays as it was.
    auto fail = [this](int code) {
        if (code != PhonebookDB::kCodeOk)
            m_db.ShowChangeFailed(code);
        m_db.EndUserChanges(false);
        return false;
    };
    // Looked up by identifier alone. FillRecord later replaces only the texts, so identifier and
    // kind come from this read.
    int code = m_db.GetEntry(*kept, CPString(), CPString(), plan.keptId);
    if (code != PhonebookDB::kCodeOk)
        return fail(code);

    // Memberships move: each group that has a removed entry gets the kept one (once).
    RecordList records;
    // Without a filter the pass reaches groups that the user's current search would hide.
    m_db.SetSearchText(CPString());
    code = m_db.Enumerate(records, true);
    m_db.SetSearchText(m_searchText);
    if (code != PhonebookDB::kCodeOk)
        return fail(code);
    for (const SharedPtr<PhonebookEntry>& held : records) {
        if (!held || !held->IsGroup())
            continue;
        const WORD groupId = static_cast<WORD>(held->id);
        if (!m_db.LoadGroup(groupId))
            return fail(PhonebookDB::kCodeNotFound);
        // Points into the binding's work entry, so it is good only until the next LoadGroup or
        // ReleaseWorkEntry.
        const PbeBuffer* group = m_db.GetWorkEntry();
        bool hasKept = false;
        bool hasRemoved = false;
        for (int i = 0; i < group->GetMemberCount(); ++i) {
            const WORD member = group->GetMember(i);
            hasKept = hasKept || member == plan.keptId;
            hasRemoved = hasRemoved ||
                         std::find(plan.removedIds.begin(), plan.removedIds.end(), member) != plan.removedIds.end();
        }
        // With 5 kept and 8 and 9 removed, a group of 2, 8, 9 gets 5 once, while a group of 5, 8
        // or of 2 alone gets nothing.
        if (hasRemoved && !hasKept) {
            code = m_db.CallAddToGroup(groupId, plan.keptId);
            if (code != PhonebookDB::kCodeOk)
                return fail(code);
        }
    }
    m_db.ReleaseWorkEntry();
    // The removed entries go (and with them their memberships) before the kept one takes texts that may
    // be one of theirs.
    for (WORD id : plan.removedIds) {
        // A plan that also lists the kept entry among the removed ones must not delete it.
        if (id == plan.keptId)
            continue;
        code = m_db.RemoveEntry(id);
        if (code != PhonebookDB::kCodeOk)
            return fail(code);
    }
    FillRecord(*kept, plan.texts[0], plan.texts[1], plan.texts[2], plan.texts[3], plan.texts[4], plan.texts[5]);
    m_db.ModifyEntry(plan.keptId, *kept, code);
    // Does not go through fail, which would show a second message.
    if (code != PhonebookDB::kCodeOk) {
        // ModifyEntry has told the user why.
        m_db.EndUserChanges(false);
        return false;
    }
    // The merge counts as done only if the batch can be written.
    return m_db.EndUserChanges(true);
}
