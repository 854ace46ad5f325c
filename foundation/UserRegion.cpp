/*
 * Picks the numbering plan for national fax numbers by trying three sources in turn: the region
 * stored in the registry, the country of the Windows settings, then the US entry. A source that is
 * missing, unreadable or unknown to the table just passes the question on. Nothing is cached, so a
 * new choice counts from the next call of Current.
 */
#include "UserRegion.h"
#include <windows.h>
#include "RegistryKey.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {
constexpr wchar_t kValueName[] = L"NumberRegion";

CPString KeyPath()
{
    CPString path = L"Software\\Pellam\\";
    path += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    return path;
}

std::wstring Chosen()
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, user, KeyPath().GetString(), KEY_QUERY_VALUE))
        return {};
    return key.GetStringValue(kValueName, L"").GetString();
}
}  // namespace

std::wstring UserRegion::FromSystem()
{
    const GEOID geo = ::GetUserGeoID(GEOCLASS_NATION);
    if (geo == GEOID_NOT_AVAILABLE)
        return {};
    wchar_t iso2[8] = {};
    if (::GetGeoInfoW(geo, GEO_ISO2, iso2, 8, 0) <= 0)
        return {};
    const NumberingPlan* plan = NumberingPlan::Find(iso2);
    return plan ? plan->region : L"";
}

const NumberingPlan& UserRegion::Current()
{
    if (const NumberingPlan* plan = NumberingPlan::Find(Chosen()))
        return *plan;
    if (const NumberingPlan* plan = NumberingPlan::Find(FromSystem()))
        return *plan;
    // The result is dereferenced untested, so the table must keep its US entry.
    return *NumberingPlan::Find(L"US");
}

bool UserRegion::Choose(const std::wstring& region)
{
    const NumberingPlan* plan = region.empty() ? nullptr : NumberingPlan::Find(region);
    if (!region.empty() && !plan)
        return false;
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, KeyPath().GetString(), KEY_SET_VALUE))
        return false;
    if (!plan)
        return ::RegDeleteValueW(key.GetHandle(), kValueName) == ERROR_SUCCESS;
    // The table's own spelling is stored, not the caller's: choosing "ch" writes "CH".
    const std::wstring value = plan->region;
    // The size is in bytes and includes the terminator: 6 for "CH".
    return ::RegSetValueExW(key.GetHandle(), kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
