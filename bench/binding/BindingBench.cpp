// The store binding on a full book (950 entries and 50 groups of 20 members, made by pbtool):
//
//  enumerate  SetSearchText("") + Enumerate with groups: the whole book into a record list;
//  search     SetSearchText("name 12") + Enumerate: a narrowed search;
//  members    LoadGroup + GetGroupMembers of a group of 20;
//  convert    ConvertToCurrentFormat of the same book in the old format (opens, copies every entry,
//             group and member, closes), the target removed between runs.
//
// Prints the median of each. Usage: binding_bench.exe [runs]
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "PhonebookDB.h"
#include "BenchSupport.h"
#include "TextResourceLoader.h"

namespace {

// Describes the book in pbtool's text form. The flag old changes only the format line, so both
// books get the same entries, groups and members.
bool MakeBook(const std::wstring& path, bool old)
{
    std::string text = old ? "format: old\n" : "format: current\n";
    for (int i = 0; i < 950; ++i)
        text += "entry: Name " + std::to_string(i) + "\n  fax: +49 30 " + std::to_string(100000 + i) +
                "\n  organisation: Company " + std::to_string(i % 37) + "\n";
    for (int g = 0; g < 50; ++g) {
        text += "group: Group " + std::to_string(g) + "\n";
        for (int m = 0; m < 20; ++m) {
            // Each group starts 19 entries after the one before but holds 20, so neighbours share
            // one: group 0 has entries 0 to 19, group 1 has 19 to 38. The modulo wraps the very
            // last member: 49 * 19 + 19 = 950 becomes entry 0.
            const int i = (g * 19 + m) % 950;
            text += "  member: Name " + std::to_string(i) + " | +49 30 " + std::to_string(100000 + i) + "\n";
        }
    }
    return bench::MakeBookWithPbtool(path, text);
}

}  // namespace

int main(int argc, char** argv)
{
    // A count that is not a number reads as 0 and is raised to 1, so that each median has a value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    TextResourceLoader::Initialize(bench::EnglishTextLibrary().c_str(), false);
    wchar_t temp[MAX_PATH] = {};
    // The folder comes back with a trailing backslash, so the file names are appended directly.
    GetTempPathW(MAX_PATH, temp);
    const std::wstring current = std::wstring(temp) + L"binding_bench.xpb";
    const std::wstring old = std::wstring(temp) + L"binding_bench_old.pb";
    const std::wstring converted = std::wstring(temp) + L"binding_bench_old.xpb";
    if (!MakeBook(current, false) || !MakeBook(old, true)) {
        std::printf("could not make the books with pbtool\n");
        return 1;
    }

    PhonebookDB db;
    db.FindStoreLibrary();
    if (!db.Open(current.c_str(), 0, true))
        return 1;
    std::vector<double> enumerate, search, members, convert;
    RecordList list;
    size_t all = 0, found = 0, memberCount = 0;
    for (int run = 0; run < runs; ++run) {
        double start = bench::NowMs();
        // Clearing is part of the timed work: from the second run on, the narrowed search of the
        // run before is still set.
        db.SetSearchText(L"");
        db.Enumerate(list, true);
        enumerate.push_back(bench::NowMs() - start);
        all = list.size();

        start = bench::NowMs();
        db.SetSearchText(L"name 12");
        db.Enumerate(list, true);
        search.push_back(bench::NowMs() - start);
        found = list.size();
    }
    // The groups are numbered 0 to 49, so just one group name contains "Group 7".
    db.SetSearchText(L"Group 7");
    db.Enumerate(list, true);
    const WORD group = list.empty() ? 0 : static_cast<WORD>(list[0]->id);
    for (int run = 0; run < runs; ++run) {
        const double start = bench::NowMs();
        db.LoadGroup(group);
        db.GetGroupMembers(list);
        members.push_back(bench::NowMs() - start);
        memberCount = list.size();
    }
    db.Close();

    // The default 21 runs give 3 conversions; 2 runs give 2.
    const int convertRuns = std::min(runs, 3);
    bool converted_ok = true;
    for (int run = 0; run < convertRuns; ++run) {
        // Removed before the clock starts. ConvertToCurrentFormat is passed no target, so this
        // name must match the one it writes.
        DeleteFileW(converted.c_str());
        PhonebookDB converter;
        converter.FindStoreLibrary();
        converter.SetPath(old.c_str());
        const double start = bench::NowMs();
        // The call stands left of && so that it is still made, and timed, after an earlier run has
        // failed.
        converted_ok = converter.ConvertToCurrentFormat() && converted_ok;
        convert.push_back(bench::NowMs() - start);
    }

    std::printf("binding bench, %d runs (convert: %d)\n", runs, convertRuns);
    // The times are medians over the runs, while the record counts are those of the last run.
    std::printf("  enumerate  %8.2f ms  (%zu records)\n", bench::Median(enumerate), all);
    std::printf("  search     %8.2f ms  (%zu records for \"name 12\")\n", bench::Median(search), found);
    std::printf("  members    %8.2f ms  (%zu members)\n", bench::Median(members), memberCount);
    std::printf("  convert    %8.2f ms  (%s)\n", bench::Median(convert), converted_ok ? "converted" : "FAILED");
    DeleteFileW(current.c_str());
    DeleteFileW(old.c_str());
    DeleteFileW(converted.c_str());
    return converted_ok ? 0 : 1;
}
