/*
 * Runs the utility library's services against the real system: the registry of the current user,
 * files in the temporary folder, the printer list, threads and the loading of libraries. The
 * registry tests share a fixture that gives each of them a fresh key. The others clean up for
 * themselves, which matters where state outlives a test: the pool slot belongs to the thread, and
 * the text library to the whole process. The expected language and the library loaded by name
 * depend on the machine the tests run on.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ByteBuffer.h"
#include "CPStringPrint.h"
#include "MemoryPool.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "ResourceLoader.h"
#include "TextResourceLoader.h"

namespace {

// The whole tree under this key is deleted before and after each registry test, so nothing worth
// keeping may be stored there.
const wchar_t kTestKey[] = L"Software\\PhoneBookEditorTests\\Util";

class RegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an aborted run may have left. The result is ignored because the key is
        // normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        RegistryKey root(HKEY_CURRENT_USER, false);
        ASSERT_TRUE(RegistryKey::CreateRegistryKey(key, root, kTestKey, KEY_READ | KEY_WRITE));
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

    // Writes through the Windows call itself so that a test can choose type and byte count freely,
    // even ones that do not fit together. A failed assertion in here leaves just this helper; the
    // test goes on.
    void Set(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        ASSERT_EQ(RegSetValueExW(key.GetHandle(), name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    }

    RegistryKey key;
};

TEST_F(RegistryTest, StringValuesOfEveryShape)
{
    const wchar_t path[] = L"C:\\Help\\%s.htm";
    Set(L"Sz", REG_SZ, path, sizeof(path));
    // 18 bytes are the 8 characters and the terminator, two bytes each.
    Set(L"Expand", REG_EXPAND_SZ, L"%TEMP%\\x", 18);
    Set(L"NoTerminator", REG_SZ, L"abc", 6);
    // Five bytes are two and a half characters; the half one must be dropped, which leaves "ab".
    Set(L"OddSize", REG_SZ, L"abc", 5);
    Set(L"Empty", REG_SZ, L"", 0);
    DWORD number = 7;
    Set(L"Number", REG_DWORD, &number, sizeof(number));
    Set(L"Binary", REG_BINARY, "\x01\x02\x03", 3);

    RegistryKey read;
    RegistryKey root(HKEY_CURRENT_USER, false);
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(read, root, kTestKey, KEY_READ));
    EXPECT_EQ(read.GetStringValue(L"Sz", L"d"), path);
    // The variable comes back as written: GetStringValue does not expand it.
    EXPECT_EQ(read.GetStringValue(L"Expand", L"d"), L"%TEMP%\\x");
    EXPECT_EQ(read.GetStringValue(L"NoTerminator", L"d"), L"abc");
    EXPECT_EQ(read.GetStringValue(L"OddSize", L"d"), L"ab");
    EXPECT_EQ(read.GetStringValue(L"Empty", L"d"), L"");
    // Values of another type, or missing, give the default.
    EXPECT_EQ(read.GetStringValue(L"Number", L""), L"");
    EXPECT_EQ(read.GetStringValue(L"Binary", L"d"), L"d");
    EXPECT_EQ(read.GetStringValue(L"Missing", L"d"), L"d");
    // A null default is allowed and gives an empty string.
    EXPECT_EQ(read.GetStringValue(L"Missing", nullptr), L"");

    DWORD value = 0;
    EXPECT_TRUE(read.GetDwordValue(L"Number", value));
    EXPECT_EQ(value, 7u);
    // A value of another type is refused, not converted.
    EXPECT_FALSE(read.GetDwordValue(L"Sz", value));
}

TEST_F(RegistryTest, MissingKeyAndUnopenedKeyGiveDefaults)
{
    RegistryKey root(HKEY_CURRENT_USER, false);
    RegistryKey missing;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(missing, root, L"Software\\PhoneBookEditorTests\\Nowhere", KEY_READ));
    // A failed open leaves a null handle, and the object stays usable: reads give the default and
    // writes report failure.
    EXPECT_EQ(missing.GetHandle(), nullptr);
    EXPECT_EQ(missing.GetStringValue(L"HelpPath", L""), L"");
    EXPECT_FALSE(missing.SetDwordValue(L"x", 1));
    // A parent that was never opened must make the open fail, not fall back to some root key.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(missing, RegistryKey(), L"Software", KEY_READ));
}

TEST_F(RegistryTest, DwordWrittenIsReadBack)
{
    EXPECT_TRUE(key.SetDwordValue(L"InitSize_X", 640));
    DWORD value = 0;
    EXPECT_TRUE(key.GetDwordValue(L"InitSize_X", value));
    EXPECT_EQ(value, 640u);
}

TEST(ByteBuffer, AppendsUtf16AndReadsItBack)
{
    ByteBuffer buffer;
    EXPECT_EQ(buffer.getDword(), 0u);
    EXPECT_TRUE(buffer.getAsStringValue().IsEmpty());
    buffer.append(L"Fax ");
    buffer.append(L"\u20AC");
    buffer.append(nullptr);
    // getDword is the size in bytes: four characters and the euro sign make 10, and the null
    // append adds nothing.
    EXPECT_EQ(buffer.getDword(), 10u);
    EXPECT_EQ(buffer.getAsStringValue(), L"Fax \u20AC");
    buffer.appendNullChar();
    buffer.append(L"after");
    // The zero character adds 2 bytes and "after" adds 10, so 10 becomes 22. The size counts past
    // the zero although the string value ends there.
    EXPECT_EQ(buffer.getDword(), 22u);
    EXPECT_EQ(buffer.getAsStringValue(), L"Fax \u20AC");  // up to the zero
    EXPECT_EQ(buffer.getLpbyte()[10], 0);
    EXPECT_EQ(buffer.getLpbyte()[11], 0);

    // The copy must own its bytes: it still reports 22 after the original is overwritten.
    ByteBuffer copy(buffer);
    buffer.setWithLpbyte(reinterpret_cast<const BYTE*>(L"xyz"), 5);  // an odd last byte is ignored
    EXPECT_EQ(buffer.getDword(), 5u);
    EXPECT_EQ(buffer.getAsStringValue(), L"xy");
    EXPECT_EQ(copy.getDword(), 22u);
    // The source lies inside the buffer being replaced, so its bytes must survive until they are
    // copied. Offset 2 is the second character, "y".
    buffer.setWithLpbyte(buffer.getLpbyte() + 2, 2);
    EXPECT_EQ(buffer.getAsStringValue(), L"y");
    buffer = copy;
    EXPECT_EQ(buffer.getAsStringValue(), L"Fax \u20AC");
    buffer.setWithLpbyte(nullptr, 0);
    EXPECT_EQ(buffer.getDword(), 0u);
}

TEST(MemoryPool, ReusesReturnedBlocksAndServesLargerSizes)
{
    FixedBlockSizeMemoryPool pool(16);
    void* a = pool.AllocateFromPool(16);
    ASSERT_NE(a, nullptr);
    pool.ReturnToPool(a, 16);
    // A request smaller than the block size is served from the same 16-byte blocks, so the block
    // just returned comes back.
    void* b = pool.AllocateFromPool(12);
    EXPECT_EQ(a, b);
    // Larger than a block of this pool. Writing all 100 bytes touches the whole range that was
    // asked for.
    void* big = pool.AllocateFromPool(100);
    ASSERT_NE(big, nullptr);
    memset(big, 0xAB, 100);
    pool.ReturnToPool(big, 100);
    pool.ReturnToPool(nullptr, 16);
    pool.ReturnToPool(b, 16);
}

TEST(MemoryPool, ThreadLocalSlotReplacesThePerThreadPool)
{
    // The rest of the test relies on this thread starting with an empty slot.
    ASSERT_EQ(GetUtilitiesDllTlsData(), nullptr);
    FixedBlockSizeMemoryPool* own = UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool());
    EXPECT_EQ(GetSharedPtrPool(), own);

    FixedBlockSizeMemoryPool replacement(16);
    // The slot and its pool live on this test's stack, so the thread must stop pointing to them
    // before the test returns.
    UtilitiesDllTlsData slot{&replacement};
    SetUtilitiesDllTlsData(&slot);
    EXPECT_EQ(GetSharedPtrPool(), &replacement);

    // The slot belongs to this thread only; another thread has its own pool.
    FixedBlockSizeMemoryPool* other = nullptr;
    // Starts as a value other than null, so that the null expected below can only come from the
    // worker.
    UtilitiesDllTlsData* otherSlot = &slot;
    void* block = nullptr;
    std::thread worker([&] {
        otherSlot = GetUtilitiesDllTlsData();
        other = GetSharedPtrPool();
        block = other->AllocateFromPool(16);
    });
    // The results may be read only after the join, which also makes sure that the worker thread
    // has ended before its block is returned.
    worker.join();
    EXPECT_EQ(otherSlot, nullptr);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, own);
    EXPECT_NE(other, &replacement);
    // A block of a finished thread's pool can still be returned here.
    GetSharedPtrPool()->ReturnToPool(block, 16);

    SetUtilitiesDllTlsData(nullptr);
    EXPECT_EQ(GetSharedPtrPool(), own);
    // A slot that is set but holds no pool counts like no slot: the thread's own pool is used.
    UtilitiesDllTlsData emptySlot{nullptr};
    SetUtilitiesDllTlsData(&emptySlot);
    EXPECT_EQ(GetSharedPtrPool(), own);
    SetUtilitiesDllTlsData(nullptr);
}

// GetTempPathW ends the path with a backslash, so callers append a name directly.
CPString TempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return CPString(buffer, static_cast<int>(n));
}

TEST(OperatingSystem, FileExistsOnlyForFiles)
{
    CPString folder = TempFolder();
    CPString file = folder + L"pb_util_exists.txt";
    HANDLE h = CreateFileW(file.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(OperatingSystem::FileExists(file.GetString()));
    // An existing folder is not a file, so the check has to look at the attributes and not just at
    // whether the path exists.
    EXPECT_FALSE(OperatingSystem::FileExists(folder.GetString()));
    EXPECT_FALSE(OperatingSystem::FileExists(L"C:\\no\\such\\file.dll"));
    EXPECT_FALSE(OperatingSystem::FileExists(nullptr));
    EXPECT_FALSE(OperatingSystem::FileExists(L""));

    OperatingSystem os;
    // Not a module: no handle, no message box.
    EXPECT_EQ(os.LoadModule(file.GetString(), false), nullptr);
    EXPECT_EQ(os.LoadModule(L"C:\\no\\such\\library.dll", false), nullptr);
    // The bare name means that this library must be where the system's library search finds it
    // when the tests run.
    EXPECT_NE(os.LoadModule(L"p2utilL8.dll", false), nullptr);
    os.UnloadModule();
    DeleteFileW(file.GetString());
}

TEST(Printer, UnknownPrinterGivesNoHandle)
{
    Printer printer;
    EXPECT_FALSE(printer.CreateHandle(L"No Such Printer 4711"));
    EXPECT_EQ(printer.GetPrinterHandle(false), nullptr);
    // OpenPrinterW takes a null name as the local print server, whereas CreateHandle has to refuse
    // it.
    EXPECT_FALSE(printer.CreateHandle(L""));
    EXPECT_FALSE(printer.CreateHandle(nullptr));
}

TEST(TextLoading, MissingOrBrokenLibraryGivesEmptyTexts)
{
    CPString folder = TempFolder() + L"pb_util_texts";
    CreateDirectoryW(folder.GetString(), nullptr);
    CPString broken = folder + L"\\p2txtL8.dll";
    HANDLE h = CreateFileW(broken.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The file begins with the MZ mark of a module but has no valid headers after it. The 23 bytes
    // leave out the terminator.
    WriteFile(h, "MZ this is not a module", 23, &written, nullptr);
    CloseHandle(h);

    // Three ways to fail: the first file exists but cannot be loaded; for the second, Resolve
    // searches the neighbouring folders in vain and returns the path unchanged; the empty path is
    // turned down by Load before any file is opened.
    const CPString paths[] = {broken, folder + L"\\missing.dll", CPString(L"")};
    for (const CPString& path : paths) {
        EXPECT_FALSE(TextResourceLoader::Initialize(path.GetString(), false)) << path.GetAsMultiByte().data();
        EXPECT_EQ(TextResourceLoader::GetModule(), nullptr);
        EXPECT_TRUE(TextResourceLoader::LoadStringW(3182).IsEmpty());
        EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());

        // This loader holds a module of its own, apart from the process's text library, so it is
        // checked separately.
        ResourceLoader loader;
        EXPECT_FALSE(loader.LoadDll(path.GetString()));
        EXPECT_TRUE(loader.LoadStringW(3182).IsEmpty());
    }
    // The cast selects the overload that takes a path; a bare nullptr would fit the printer handle
    // as well.
    EXPECT_FALSE(TextResourceLoader::Initialize(static_cast<const wchar_t*>(nullptr), false));
    DeleteFileW(broken.GetString());
    RemoveDirectoryW(folder.GetString());
}

TEST(TextLoading, UserInterfaceLanguageIsAFolderName)
{
    CPString language = TextResourceLoader::GetCurrentUserUILanguage();
    // The tests run with LANG=en_US.UTF-8.
    EXPECT_EQ(language, L"en-US");
    // The printer handle is not used for the path, so null will do.
    CPString path = TextResourceLoader::GenerateTextDllFilePath(nullptr);
    EXPECT_NE(path.Find(L"\\Pellam\\Language Data\\V5.0\\en-US\\p2txtL8.dll"), -1) << path.GetAsMultiByte().data();
    // Expects the test program to run from a drive path such as C:\, not from a network share.
    EXPECT_EQ(path.GetAt(1), L':');
}

}  // namespace
