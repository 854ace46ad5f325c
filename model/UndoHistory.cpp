/*
 * Keeps the undo and redo stacks of one phonebook: as the PhonebookDB's change listener it images
 * records before they change and again when the step closes, and later writes one side of those
 * images back. BeforeChange or BatchBegun opens a step, further changes join it while a Scope or a
 * batch lasts, and CloseStep keeps what differs. Apply first checks that the records still match
 * the images, then removes, adds, modifies and regroups them, and moves the step to the other
 * stack. Re-added records may get new identifiers, so Remap rewrites the ones held in both stacks.
 */
#include "UndoHistory.h"

#include <algorithm>
#include <cwchar>
#include <unordered_set>
#include "PbeBuffer.h"
#include "PhonebookDB.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

constexpr BYTE kKindEntry = PbeBuffer::kKindEntry;
constexpr BYTE kKindGroup = PbeBuffer::kKindGroup;
constexpr WORD kNoId = 0xFFFF;

CPString LoadText(UINT id)
{
    return TextResourceLoader::LoadStringW(id);
}

// A wide field up to its terminator or its end.
std::wstring WideField(const wchar_t* field, int size)
{
    if (!field)
        return std::wstring();
    // The length is bounded by size because a completely filled field may have no terminator.
    return std::wstring(field, wcsnlen(field, static_cast<size_t>(size)));
}

// A narrow field's bytes, one per character, so that the image gives back exactly the bytes it was read from.
std::wstring NarrowField(const char* field, int size)
{
    std::wstring bytes;
    if (!field)
        return bytes;
    // Through unsigned char, so that a byte such as 0xE9 becomes 0x00E9 and is not sign-extended
    // to 0xFFE9; SetNarrowField takes the low byte back.
    for (int i = 0; i < size && field[i] != '\0'; ++i)
        bytes += static_cast<wchar_t>(static_cast<unsigned char>(field[i]));
    return bytes;
}

void SetWideField(wchar_t* field, int size, const std::wstring& text)
{
    if (!field)
        return;
    // Zeroing the whole field first leaves no remains of a longer text and supplies the
    // terminator: at most size - 1 characters are copied, so the last place stays zero.
    std::fill(field, field + size, L'\0');
    std::copy_n(text.data(), std::min<size_t>(text.size(), static_cast<size_t>(size - 1)), field);
}

void SetNarrowField(char* field, int size, const std::wstring& bytes)
{
    if (!field)
        return;
    std::fill(field, field + size, '\0');
    const size_t length = std::min<size_t>(bytes.size(), static_cast<size_t>(size - 1));
    // Reverses NarrowField: each character holds one byte of the book, so no code page conversion
    // may come in here.
    for (size_t i = 0; i < length; ++i)
        field[i] = static_cast<char>(bytes[i] & 0xFF);
}

// The text of a count's plural form (one, two, other).
CPString CountText(int count, UINT one, UINT two, UINT other)
{
    CPString text;
    text.Format(LoadText(count == 1 ? one : count == 2 ? two : other).GetString(), count);
    return text;
}

}  // namespace

// ---- Scopes -------------------------------------------------------------------------------------------

UndoHistory::Scope::Scope(UndoHistory& history, Kind kind) : m_history(history)
{
    // The outermost scope alone decides the step's kind; a nested one just deepens the count, and
    // its own kind is ignored.
    if (m_history.m_scopeDepth++ == 0)
        m_history.m_scopeKind = kind;
}

UndoHistory::Scope::~Scope()
{
    // The step closes with the outermost scope. If a batch is still running, its records are not
    // final yet, and BatchEnded closes the step instead.
    if (--m_history.m_scopeDepth == 0 && !m_history.m_inBatch)
        m_history.CloseStep();
}

UndoHistory::Pause::Pause(UndoHistory& history) : m_history(history)
{
    // A counter and not a flag, so that pauses can nest: recording resumes when the last one is
    // gone.
    ++m_history.m_paused;
}

UndoHistory::Pause::~Pause()
{
    --m_history.m_paused;
}

// ---- The history --------------------------------------------------------------------------------------

UndoHistory::UndoHistory(PhonebookDB& db) : m_db(db)
{
    m_db.SetChangeListener(this);
}

UndoHistory::~UndoHistory()
{
    // Another listener may have taken the place since; it is left registered.
    if (m_db.GetChangeListener() == this)
        m_db.SetChangeListener(nullptr);
}

// Forgets both stacks and the step being recorded. The scope depth and the pause count stay as
// they are, because Scope and Pause objects still alive will count them down themselves.
void UndoHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_open.reset();
    m_openIndex.clear();
    m_groupsRead = false;
    m_inBatch = false;
    // With no path noted, the next step to open binds the history to the book that is open then.
    m_bookPath.Empty();
}

CPString UndoHistory::StepName(bool redo) const
{
    const auto& steps = redo ? m_redo : m_undo;
    if (steps.empty())
        return CPString();
    const Step& step = *steps.back();
    switch (step.nameId) {
    case TextId::UndoStepDeleteTwo:
    case TextId::UndoStepDeleteOther:
        // NameStep gives a single deletion its own text with the record's name, so a count of one
        // is not expected here and the general form stands in for it.
        return CountText(step.count, TextId::UndoStepDeleteOther, TextId::UndoStepDeleteTwo,
                         TextId::UndoStepDeleteOther);
    case TextId::UndoStepImportOne:
    case TextId::UndoStepImportTwo:
    case TextId::UndoStepImportOther:
        // NameStep stores one identifier for every import; the plural form is picked here from the
        // count, so 2 gives UndoStepImportTwo.
        return CountText(step.count, TextId::UndoStepImportOne, TextId::UndoStepImportTwo, TextId::UndoStepImportOther);
    case TextId::UndoStepNewEntry:
    case TextId::UndoStepEditEntry:
    case TextId::UndoStepDeleteOne:
    case TextId::UndoStepNewGroup:
    case TextId::UndoStepEditGroup: {
        CPString text;
        text.Format(LoadText(step.nameId).GetString(), step.subject.GetString());
        return text;
    }
    default:
        // Names that need neither a count nor a subject are loaded as they are; a step without a
        // name identifier gets the general one.
        return LoadText(step.nameId ? step.nameId : TextId::UndoStepChange);
    }
}

CPString UndoHistory::MenuText(bool redo) const
{
    if (!(redo ? CanRedo() : CanUndo()))
        return LoadText(redo ? TextId::RedoMenu : TextId::UndoMenu);
    CPString text;
    text.Format(LoadText(redo ? TextId::RedoMenuStep : TextId::UndoMenuStep).GetString(), StepName(redo).GetString());
    return text;
}

// ---- Recording ----------------------------------------------------------------------------------------

bool UndoHistory::Recording(const PhonebookDB& db) const
{
    // While Apply runs, its own writes come back through the listener calls; recording them would
    // turn an undo into a new step.
    if (m_applying || m_paused > 0 || !db.IsOpen())
        return false;
    // Only the book the steps belong to: the binding may be pointed at another book for a while.
    return m_bookPath.IsEmpty() ||
           ::CompareStringOrdinal(m_bookPath.GetString(), -1, db.GetPath().GetString(), -1, TRUE) == CSTR_EQUAL;
}

void UndoHistory::OpenStep(const PhonebookDB& db)
{
    // A step already open is continued, which is how several changes in one scope or batch become
    // a single step.
    if (m_open)
        return;
    if (m_bookPath.IsEmpty())
        m_bookPath = db.GetPath();
    m_open = std::make_unique<Step>();
    // Outside any scope the kind is Automatic, and NameStep works out the name from the changes
    // alone.
    m_open->kind = m_scopeDepth > 0 ? m_scopeKind : Kind::Automatic;
    m_openIndex.clear();
    m_groupsRead = false;
}

std::optional<UndoHistory::Image> UndoHistory::Read(WORD id, int& code) const
{
    // Preset so that a record buffer that cannot be created is not mistaken by callers for a
    // record that does not exist: they accept kCodeNotFound as a normal answer and stop on other
    // failures.
    code = PhonebookDB::kCodeNotBound;
    std::unique_ptr<PbeBuffer> pbe = m_db.CreatePbe();
    if (!pbe)
        return std::nullopt;
    code = m_db.GetEntry(*pbe, CPString(), CPString(), id);
    if (code != PhonebookDB::kCodeOk)
        return std::nullopt;
    return ImageOf(*pbe);
}

// Takes a copy of the record that is independent of the buffer. The order of the fields is fixed:
// name at 0, fax number at 1, extra field n at n + 2. FillTexts reads them back by the same
// positions, and NameStep and Refuse rely on the name being first.
UndoHistory::Image UndoHistory::ImageOf(const PbeBuffer& pbe)
{
    Image image;
    image.kind = pbe.GetKind();
    const bool wide = pbe.IsCurrentFormat();
    image.fields.push_back(wide ? WideField(pbe.WideName(), PbeBuffer::kNameSize)
                                : NarrowField(pbe.NarrowName(), PbeBuffer::kNameSize));
    image.fields.push_back(wide ? WideField(pbe.WideFaxNumber(), PbeBuffer::kFaxSize)
                                : NarrowField(pbe.NarrowFaxNumber(), PbeBuffer::kFaxSize));
    for (int field = 0; field < pbe.GetFieldCount(); ++field)
        image.fields.push_back(wide ? WideField(pbe.WideExtra(field), PbeBuffer::kExtraSize)
                                    : NarrowField(pbe.NarrowExtra(field), PbeBuffer::kExtraSize));
    // Only groups have members; their order is kept, since images with the same members in another
    // order count as different.
    const int members = pbe.IsGroup() ? pbe.GetMemberCount() : 0;
    image.members.reserve(static_cast<size_t>(members));
    for (int i = 0; i < members; ++i)
        image.members.push_back(pbe.GetMember(i));
    return image;
}

// Rebuilds the kind and texts of a record from its image. Members are not written here;
// SyncMembers brings them back once all the records they refer to exist.
void UndoHistory::FillTexts(PbeBuffer& pbe, const Image& image)
{
    pbe.Clear();
    pbe.SetKind(image.kind);
    const bool wide = pbe.IsCurrentFormat();
    for (size_t i = 0; i < image.fields.size(); ++i) {
        const std::wstring& text = image.fields[i];
        if (i == 0) {
            wide ? SetWideField(pbe.WideName(), PbeBuffer::kNameSize, text)
                 : SetNarrowField(pbe.NarrowName(), PbeBuffer::kNameSize, text);
        } else if (i == 1) {
            wide ? SetWideField(pbe.WideFaxNumber(), PbeBuffer::kFaxSize, text)
                 : SetNarrowField(pbe.NarrowFaxNumber(), PbeBuffer::kFaxSize, text);
        } else {
            // Undoes the offset used in ImageOf: position 2 is extra field 0, position 5 is extra
            // field 3.
            const int field = static_cast<int>(i) - 2;
            if (field >= pbe.GetFieldCount())
                break;
            wide ? SetWideField(pbe.WideExtra(field), PbeBuffer::kExtraSize, text)
                 : SetNarrowField(pbe.NarrowExtra(field), PbeBuffer::kExtraSize, text);
        }
    }
}

void UndoHistory::Touch(WORD id)
{
    // The first touch in a step wins. A record edited three times keeps the image from before the
    // first edit, so one undo goes back over all three.
    if (id == kNoId || m_openIndex.count(id))
        return;
    Item item;
    item.id = id;
    int code = 0;
    item.before = Read(id, code);
    // The index holds the item's position in the step, not a pointer, because the vector may move
    // its items as it grows.
    m_openIndex.emplace(id, m_open->items.size());
    m_open->items.push_back(std::move(item));
}

void UndoHistory::BeforeChange(PhonebookDB& db, Change change, WORD id)
{
    if (!Recording(db))
        return;
    OpenStep(db);
    // A new record has no identifier yet; AfterChange puts it into the step once the store has
    // assigned one.
    if (change == Change::Add)
        return;
    Touch(id);
    // The groups are read once per step, so deleting fifty entries in one scope walks through the
    // groups a single time.
    if (change != Change::Remove || m_groupsRead)
        return;
    // An entry leaves every group it is a member of: the groups' images go into the step once, so that
    // undo gives the memberships back.
    const Item& removed = m_open->items[m_openIndex[id]];
    // This test must stay ahead of the walk over the groups: the walk appends to the items, which
    // may move them and leave the reference dangling.
    if (!removed.before || removed.before->kind != kKindEntry)
        return;
    m_groupsRead = true;
    db.ForEachGroup([this](const PbeBuffer& group) {
        const WORD groupId = group.GetId();
        // A group the step has touched already keeps its earlier image, which is the one undo must
        // return to.
        if (m_openIndex.count(groupId))
            return;
        Item item;
        item.id = groupId;
        item.before = ImageOf(group);
        m_openIndex.emplace(groupId, m_open->items.size());
        m_open->items.push_back(std::move(item));
    });
}

void UndoHistory::AfterChange(PhonebookDB& db, Change change, WORD id, int code)
{
    if (!Recording(db) || !m_open)
        return;
    // An identifier the step knows already is not entered again: if a record was removed and its
    // identifier given out anew in the same step, the item keeps its old image and counts as
    // changed, not as added.
    if (change == Change::Add && code == PhonebookDB::kCodeOk && !m_openIndex.count(id)) {
        Item item;
        item.id = id;  // absent before
        m_openIndex.emplace(id, m_open->items.size());
        m_open->items.push_back(std::move(item));
    }
    // Without a scope or batch each change is a step of its own. A change the store refused closes
    // the step too; its images are then equal and CloseStep drops it.
    if (m_scopeDepth == 0 && !m_inBatch)
        CloseStep();
}

void UndoHistory::BatchBegun(PhonebookDB& db)
{
    if (!Recording(db))
        return;
    OpenStep(db);
    m_inBatch = true;
    // Items before this mark come from earlier changes in the same scope and must survive if the
    // batch is not written.
    m_batchMark = m_open->items.size();
    m_batchGroupsRead = m_groupsRead;
}

void UndoHistory::BatchEnded(PhonebookDB& db, bool written)
{
    (void)db;
    // A batch that began while nothing was recorded, during a pause for instance, left no mark to
    // go back to.
    if (!m_inBatch)
        return;
    m_inBatch = false;
    // With three items before the batch and two touched in it, the step is cut back to the first
    // three.
    if (!written && m_open) {
        // Nothing of the batch reached the book: what it touched first is forgotten.
        m_open->items.resize(m_batchMark);
        // The index is rebuilt so that it no longer knows the dropped records; otherwise a later
        // Touch would skip them and their images would be lacking.
        m_openIndex.clear();
        for (size_t i = 0; i < m_open->items.size(); ++i)
            m_openIndex.emplace(m_open->items[i].id, i);
        m_groupsRead = m_batchGroupsRead;
    }
    if (m_scopeDepth == 0)
        CloseStep();
}

void UndoHistory::CloseStep()
{
    // Taking the step out first means that each return below leaves no open step behind.
    std::unique_ptr<Step> step = std::move(m_open);
    m_openIndex.clear();
    m_groupsRead = false;
    if (!step)
        return;
    // The records as the step left them; a record whose image did not change is no part of the step.
    std::vector<Item> changed;
    changed.reserve(step->items.size());
    for (Item& item : step->items) {
        int code = 0;
        item.after = Read(item.id, code);
        if (code != PhonebookDB::kCodeOk && code != PhonebookDB::kCodeNotFound)
            return;  // the book cannot tell what the step did: it cannot be undone safely
        // Two absent images are equal as well, so a record both added and removed within the step
        // disappears from it here.
        if (item.before == item.after)
            continue;
        changed.push_back(std::move(item));
    }
    if (changed.empty())
        return;
    step->items = std::move(changed);
    NameStep(*step);
    // The steps to redo were recorded against a book that has now changed in another way, so a new
    // step discards them.
    m_redo.clear();
    m_undo.push_back(std::move(step));
    // Beyond the limit the oldest step is given up.
    if (m_undo.size() > kMostSteps)
        m_undo.erase(m_undo.begin());
}

CPString UndoHistory::ItemName(const Item& item)
{
    // The later image is preferred, so a renamed record goes by its new name; a deleted one has
    // just the earlier image.
    const Image* image = item.after ? &*item.after : item.before ? &*item.before : nullptr;
    if (!image || image->fields.empty())
        return CPString();
    return CPString(image->fields[0].c_str());
}

void UndoHistory::NameStep(Step& step) const
{
    int added = 0, removed = 0, changedEntries = 0, changedGroups = 0;
    const Item* newGroup = nullptr;
    const Item* newEntry = nullptr;
    const Item* lastRemoved = nullptr;
    const Item* editedEntry = nullptr;
    const Item* editedGroup = nullptr;
    for (const Item& item : step.items) {
        // At least one image exists: CloseStep has dropped the items that have neither.
        const Image& image = item.after ? *item.after : *item.before;
        const bool group = image.kind == kKindGroup;
        if (!item.before) {
            ++added;
            (group ? newGroup : newEntry) = &item;
        } else if (!item.after) {
            ++removed;
            lastRemoved = &item;
        } else if (group) {
            ++changedGroups;
            editedGroup = &item;
        } else {
            ++changedEntries;
            editedEntry = &item;
        }
    }
    step.count = 0;
    step.subject.Empty();
    switch (step.kind) {
    case Kind::Import:
        step.nameId = TextId::UndoStepImportOther;
        // Counts the added groups together with the added entries.
        step.count = added;
        return;
    case Kind::Merge:
        step.nameId = TextId::UndoStepMerge;
        return;
    default:
        break;
    }
    // Deleting one entry that was in two groups gives removed = 1 and changedGroups = 2, and is
    // still named as a single deletion. Changed groups are therefore not tested here.
    if (removed > 0 && (step.kind == Kind::Delete || (added == 0 && changedEntries == 0))) {
        // Groups that lost members to the deletion are part of it.
        if (removed == 1) {
            step.nameId = TextId::UndoStepDeleteOne;
            step.subject = ItemName(*lastRemoved);
        } else {
            step.nameId = TextId::UndoStepDeleteOther;
            step.count = removed;
        }
    } else if (newGroup) {
        // A new group gives the step its name even if entries were added along with it.
        step.nameId = TextId::UndoStepNewGroup;
        step.subject = ItemName(*newGroup);
    } else if (added == 1 && newEntry && removed == 0 && changedEntries == 0) {
        step.nameId = TextId::UndoStepNewEntry;
        step.subject = ItemName(*newEntry);
    } else if (changedEntries == 1 && added == 0 && removed == 0 && changedGroups == 0) {
        // All the other counts must be zero: an entry edited together with a group falls through
        // to the general name.
        step.nameId = TextId::UndoStepEditEntry;
        step.subject = ItemName(*editedEntry);
    } else if (changedGroups == 1 && added == 0 && removed == 0 && changedEntries == 0) {
        step.nameId = TextId::UndoStepEditGroup;
        step.subject = ItemName(*editedGroup);
    } else {
        step.nameId = TextId::UndoStepChange;
    }
}

// ---- Undo and redo ------------------------------------------------------------------------------------

int UndoHistory::SyncMembers(WORD groupId, const std::vector<WORD>& target)
{
    // Brings a group's members to target, order included, starting from what the book holds now.
    // With members 1, 2, 3, 4 and target 1, 3, 2, member 4 goes first; 1 is already in place, so 2
    // and 3 are taken out, then 3 and 2 are added. The first code other than kCodeOk ends the work
    // and is returned for Apply to handle.
    int code = 0;
    const std::optional<Image> now = Read(groupId, code);
    if (!now)
        return code;
    const std::unordered_set<WORD> wanted(target.begin(), target.end());
    // Members the group must lose go first; of those left, the part that already follows target's order stays
    // and the rest is taken out and added again behind it, in target's order.
    std::vector<WORD> kept;
    for (WORD member : now->members) {
        if (wanted.count(member)) {
            kept.push_back(member);
            continue;
        }
        code = m_db.CallRemoveFromGroup(groupId, member);
        if (code != PhonebookDB::kCodeOk)
            return code;
    }
    size_t same = 0;
    while (same < kept.size() && same < target.size() && kept[same] == target[same])
        ++same;
    for (size_t i = same; i < kept.size(); ++i) {
        code = m_db.CallRemoveFromGroup(groupId, kept[i]);
        if (code != PhonebookDB::kCodeOk)
            return code;
    }
    for (size_t i = same; i < target.size(); ++i) {
        code = m_db.CallAddToGroup(groupId, target[i]);
        if (code != PhonebookDB::kCodeOk)
            return code;
    }
    return PhonebookDB::kCodeOk;
}

// Tells the user which records stand in the way of the step. The two vectors run in parallel:
// now[i] is the present state of changed[i], empty if the record no longer exists.
void UndoHistory::Refuse(bool redo, const std::vector<const Item*>& changed,
                         const std::vector<std::optional<Image>>& now)
{
    CPString names;
    for (size_t i = 0; i < changed.size() && i < kNamesShown; ++i) {
        // The name the user knows: the record as it is now, else as the step left it.
        CPString name = now[i] && !now[i]->fields.empty() ? CPString(now[i]->fields[0].c_str()) : ItemName(*changed[i]);
        if (!names.IsEmpty())
            names += L", ";
        names += L"\x201C" + name + L"\x201D";
    }
    // Past the limit the text gives the number of records not named: with five records and a limit
    // of three, it says two more.
    if (changed.size() > kNamesShown) {
        CPString more;
        more.Format(LoadText(TextId::UndoConflictMore).GetString(), names.GetString(),
                    static_cast<int>(changed.size() - kNamesShown));
        names = more;
    }
    CPString text;
    text.Format(LoadText(redo ? TextId::RedoConflictMessage : TextId::UndoConflictMessage).GetString(),
                names.GetString());
    ::MessageBeep(MB_ICONWARNING);
    m_db.GetNotifier().ShowMessageBox(m_db.GetOwnerWindow(), LoadText(redo ? TextId::RedoTitle : TextId::UndoTitle),
                                      text, MB_OK | MB_ICONWARNING);
}

void UndoHistory::Remap(const std::unordered_map<WORD, WORD>& newIds)
{
    if (newIds.empty())
        return;
    // Each identifier is looked up once, so the pairs 5 to 9 and 9 to 12 turn a 5 into 9 and not
    // on into 12.
    const auto map = [&newIds](WORD id) {
        const auto found = newIds.find(id);
        return found == newIds.end() ? id : found->second;
    };
    // Both stacks are rewritten, the step just applied included, because other steps may name the
    // same record as an item or as a member of a group.
    for (auto* steps : {&m_undo, &m_redo}) {
        for (std::unique_ptr<Step>& step : *steps) {
            for (Item& item : step->items) {
                item.id = map(item.id);
                for (std::optional<Image>* image : {&item.before, &item.after}) {
                    if (*image)
                        std::transform((*image)->members.begin(), (*image)->members.end(), (*image)->members.begin(),
                                       map);
                }
            }
        }
    }
}

bool UndoHistory::Apply(bool redo, std::vector<WORD>& restored)
{
    restored.clear();
    auto& from = redo ? m_redo : m_undo;
    auto& to = redo ? m_undo : m_redo;
    // While a step is still being recorded nothing can be undone: its closing images would
    // otherwise mix with the changes made here.
    if (from.empty() || m_open || !m_db.IsOpen())
        return false;
    if (m_db.IsReadOnly()) {
        m_db.ShowChangeFailed(PB_E_READ_ONLY);
        return false;
    }
    Step& step = *from.back();
    // Resets the flag on every way out of the function; a flag left set would stop all further
    // recording.
    struct Applying
    {
        bool& flag;
        explicit Applying(bool& f) : flag(f) { flag = true; }
        ~Applying() { flag = false; }
    } applying(m_applying);

    // One batch: the check and the changes see the same book, and no other program can commit in between.
    const bool batch = m_db.SupportsBatches();
    if (batch) {
        const int code = m_db.BeginChanges();
        if (code != PhonebookDB::kCodeOk) {
            m_db.ShowChangeFailed(code);
            return false;
        }
    }
    // Ends the attempt: cancels the batch if there is one and returns false. kCodeOk as the
    // argument means that the store has nothing to report, or that the message is shown elsewhere.
    const auto fail = [&](int code) {
        if (batch)
            m_db.CancelChanges();
        if (code != PhonebookDB::kCodeOk)
            m_db.ShowChangeFailed(code);
        return false;
    };

    // Each record must be as the step left it (undo) or found it (redo).
    std::vector<const Item*> changed;
    std::vector<std::optional<Image>> changedNow;
    for (const Item& item : step.items) {
        const std::optional<Image>& expected = redo ? item.before : item.after;
        int code = 0;
        std::optional<Image> now = Read(item.id, code);
        if (code != PhonebookDB::kCodeOk && code != PhonebookDB::kCodeNotFound)
            return fail(code);
        // A record not found reads as an empty image, which is just what is expected when undoing
        // a deletion: after is empty there too.
        if (now != expected) {
            changed.push_back(&item);
            changedNow.push_back(std::move(now));
        }
    }
    if (!changed.empty()) {
        // The batch is cancelled before the message box appears, so that the book is not held
        // while the user reads.
        fail(PhonebookDB::kCodeOk);
        Refuse(redo, changed, changedNow);
        return false;
    }

    std::unique_ptr<PbeBuffer> pbe = m_db.CreatePbe();
    if (!pbe)
        return fail(PhonebookDB::kCodeOk);
    // The state to reach, with source below as the state to leave. For a deleted entry, undo has
    // no source but has a target, so the entry is added; redo has it the other way round and
    // removes it.
    const auto target = [redo](const Item& item) -> const std::optional<Image>& {
        return redo ? item.after : item.before;
    };
    const auto source = [redo](const Item& item) -> const std::optional<Image>& {
        return redo ? item.before : item.after;
    };
    // Removals first (they free names the re-added records may need), then additions (entries before the
    // groups that name them), then the texts of records that stay, then memberships.
    for (const Item& item : step.items) {
        if (source(item) && !target(item)) {
            const int code = m_db.RemoveEntry(item.id);
            if (code != PhonebookDB::kCodeOk)
                return fail(code);
        }
    }
    std::unordered_map<WORD, WORD> newIds;
    for (BYTE kind : {kKindEntry, kKindGroup}) {
        for (const Item& item : step.items) {
            if (source(item) || !target(item) || target(item)->kind != kind)
                continue;
            FillTexts(*pbe, *target(item));
            const int code = m_db.AddEntry(*pbe, false);
            if (code != PhonebookDB::kCodeOk)
                return fail(code);
            // Noted even if the store gives the old identifier again; newIds is then not empty,
            // and the group memberships below are checked in any case.
            newIds[item.id] = pbe->GetId();
        }
    }
    for (const Item& item : step.items) {
        // Records that differ in nothing but their members are left to the membership pass.
        if (!source(item) || !target(item) || source(item)->fields == target(item)->fields)
            continue;
        FillTexts(*pbe, *target(item));
        int code = PhonebookDB::kCodeNotBound;
        m_db.ModifyEntry(item.id, *pbe, code);  // a refusal has been said
        if (code != PhonebookDB::kCodeOk)
            return fail(PhonebookDB::kCodeOk);
    }
    const auto mapped = [&newIds](WORD id) {
        const auto found = newIds.find(id);
        return found == newIds.end() ? id : found->second;
    };
    for (const Item& item : step.items) {
        const std::optional<Image>& wanted = target(item);
        if (!wanted || wanted->kind != kKindGroup)
            continue;
        // Once records have been re-added, equal member lists are not enough to skip a group, as
        // the identifiers in them may be outdated.
        if (source(item) && source(item)->members == wanted->members && newIds.empty())
            continue;
        std::vector<WORD> members;
        members.reserve(wanted->members.size());
        for (WORD member : wanted->members)
            members.push_back(mapped(member));
        // If entry 5 came back as 9, a group that listed 5 now gets 9; a re-added group is itself
        // addressed by its new identifier.
        const int code = SyncMembers(mapped(item.id), members);
        if (code != PhonebookDB::kCodeOk)
            return fail(code);
    }
    // The stacks are touched after this point only, so a failed commit leaves the step where it
    // was.
    if (batch) {
        const int code = m_db.CommitChanges();
        if (code != PhonebookDB::kCodeOk) {
            m_db.ShowChangeFailed(code);
            return false;
        }
    }

    // Done: every step kept now names the records by the identifiers they have.
    Remap(newIds);
    // The records the user sees come back or change; a group that only got its members back is not one of
    // them, unless members are all the step changed.
    for (const Item& item : step.items) {
        // Remap has run already, so these identifiers are the ones the rows will carry after a
        // refresh.
        if (target(item) && !(source(item) && source(item)->fields == target(item)->fields))
            restored.push_back(item.id);
    }
    // Redoing the deletion of an entry that was in no group leaves the list empty even after this
    // pass, as nothing remains to be selected.
    if (restored.empty()) {
        for (const Item& item : step.items) {
            if (target(item))
                restored.push_back(item.id);
        }
    }
    // Only the ownership moves, so the step keeps its images and can be applied in the other
    // direction next.
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}
