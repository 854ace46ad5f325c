#include "PhonebookDB.h"
#include <atomic>
#include <cstdio>

// Following other programs' changes: the book's generation, and the count of store calls that shows
// nothing is read while the book is unchanged.
//
// With the environment variable PB_STORE_TRACE naming a file, every generation read appends a line
// "generation G calls N" to it (G the generation, N the store calls so far), so that a test driving the
// running program can see from outside what it reads while idle. Without it nothing is written.

namespace {

std::atomic<long> g_storeCalls{0};

// The trace file, opened once on first use; null when tracing is off or the file cannot be opened.
HANDLE TraceFile()
{
    static const HANDLE file = [] {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"PB_STORE_TRACE", path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return INVALID_HANDLE_VALUE;
        return ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }();
    return file;
}

void Trace(std::uint64_t generation)
{
    const HANDLE file = TraceFile();
    if (file == INVALID_HANDLE_VALUE)
        return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "generation %llu calls %ld\n",
                                static_cast<unsigned long long>(generation), g_storeCalls.load());
    DWORD written = 0;
    if (n > 0)
        ::WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
}

}  // namespace

void PhonebookDB::CountStoreCall()
{
    ++g_storeCalls;
}

long PhonebookDB::StoreCallCount()
{
    return g_storeCalls.load();
}

int PhonebookDB::GetGeneration(std::uint64_t& generation)
{
    if (!BindStoreLibrary() || !HasOpenFile())
        return kCodeNotBound;
    const StoreLibrary::GenerationFn entry = m_library.GenerationEntry(m_currentFormat);
    if (!entry)
        return kCodeNotBound;
    std::uint64_t value = 0;
    int32_t code = kCodeNotBound;
    entry(GetHandle(), &value, &code);
    if (code == kCodeOk) {
        generation = value;
        Trace(value);
    }
    return code;
}
