#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "NetworkInterfaces.h"

#include <vector>

namespace {

volatile LONG g_answerForTesting = -1;

// The IP helper library is loaded when the question is first asked (only for help on the web): loaded with
// the program, it costs every start a few milliseconds.
decltype(&::GetAdaptersAddresses) AdapterReader()
{
    static const auto read = [] {
        HMODULE module = ::LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module ? reinterpret_cast<decltype(&::GetAdaptersAddresses)>(
                            reinterpret_cast<void*>(::GetProcAddress(module, "GetAdaptersAddresses")))
                      : nullptr;
    }();
    return read;
}

}  // namespace

bool NetworkInterfaces::AnyInterfaceReachesInternet(const IP_ADAPTER_ADDRESSES* adapters)
{
    for (const IP_ADAPTER_ADDRESSES* a = adapters; a; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp)
            continue;
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK || a->IfType == IF_TYPE_TUNNEL)
            continue;
        if (a->FirstGatewayAddress != nullptr)
            return true;
    }
    return false;
}

bool NetworkInterfaces::CanUserAccessInternet()
{
    LONG forced = InterlockedCompareExchange(&g_answerForTesting, -1, -1);
    if (forced >= 0)
        return forced != 0;

    const ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                        GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    const auto getAdaptersAddresses = AdapterReader();
    if (!getAdaptersAddresses)
        return false;
    ULONG size = 16 * 1024;
    // The list may grow between the size query and the read: retry with the size then reported.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<BYTE> buffer(size);
        auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        ULONG rc = getAdaptersAddresses(AF_UNSPEC, flags, nullptr, list, &size);
        if (rc == ERROR_BUFFER_OVERFLOW)
            continue;
        if (rc != ERROR_SUCCESS)
            return false;  // ERROR_NO_DATA: no interface at all
        return AnyInterfaceReachesInternet(list);
    }
    return false;
}

void NetworkInterfaces::SetAnswerForTesting(int answer)
{
    InterlockedExchange(&g_answerForTesting, answer < 0 ? -1 : (answer != 0 ? 1 : 0));
}
