#pragma once
// The communications library p2comsL8.dll: whether the current user can reach the Internet.
#include <windows.h>

struct _IP_ADAPTER_ADDRESSES_LH;  // IP_ADAPTER_ADDRESSES of <iphlpapi.h>

#if defined(P2COMS_BUILD)
#define P2COMS_API __declspec(dllexport)
#else
#define P2COMS_API __declspec(dllimport)
#endif

class P2COMS_API NetworkInterfaces
{
public:
    // True when some network interface other than loopback and tunnels is up and has a default
    // gateway, that is, a route off this computer. It does not contact any server, so it answers
    // at once; a network that is up but cut off further out still counts as reachable.
    static bool CanUserAccessInternet();

    // The rule above applied to an adapter list as GetAdaptersAddresses returns it (with gateways).
    static bool AnyInterfaceReachesInternet(const _IP_ADAPTER_ADDRESSES_LH* adapters);

    // For tests of callers: 1 makes CanUserAccessInternet answer true, 0 false, -1 (the start)
    // asks the system again.
    static void SetAnswerForTesting(int answer);
};
