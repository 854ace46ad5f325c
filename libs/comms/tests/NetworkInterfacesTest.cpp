/*
 * Checks the rule that tells from an adapter list whether there is a way off this computer. Two
 * tests build the adapter entries by hand, so their result does not depend on the machine's
 * network. The last one reads the system's own list, applies the same rule to it and expects the
 * library to give the same answer. It also sets the forced answer, which is shared by the whole
 * process, and ends by putting it back to -1 so that later tests ask the system again.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "NetworkInterfaces.h"

namespace {

struct Adapter
{
    // Value-initialized, so Next is null and a single entry is already a complete list.
    IP_ADAPTER_ADDRESSES entry{};
    IP_ADAPTER_GATEWAY_ADDRESS_LH gateway{};
};

TEST(NetworkInterfaces, OnlyAnInterfaceThatIsUpWithAGatewayCounts)
{
    struct Case
    {
        const char* what;
        IFTYPE type;
        IF_OPER_STATUS status;
        bool gateway;
        bool reaches;
    };
    const Case cases[] = {
        {"ethernet up with gateway", IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp, true, true},
        {"wireless up with gateway", IF_TYPE_IEEE80211, IfOperStatusUp, true, true},
        {"ethernet up, local network only", IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp, false, false},
        {"ethernet down with gateway", IF_TYPE_ETHERNET_CSMACD, IfOperStatusDown, true, false},
        {"ethernet dormant with gateway", IF_TYPE_ETHERNET_CSMACD, IfOperStatusDormant, true, false},
        {"loopback", IF_TYPE_SOFTWARE_LOOPBACK, IfOperStatusUp, true, false},
        {"tunnel", IF_TYPE_TUNNEL, IfOperStatusUp, true, false},
    };
    for (const Case& c : cases) {
        Adapter a;
        a.entry.IfType = c.type;
        a.entry.OperStatus = c.status;
        // The rule tests just this pointer for null; the gateway entry it points to stays zeroed.
        a.entry.FirstGatewayAddress = c.gateway ? &a.gateway : nullptr;
        EXPECT_EQ(NetworkInterfaces::AnyInterfaceReachesInternet(&a.entry), c.reaches) << c.what;
    }
    EXPECT_FALSE(NetworkInterfaces::AnyInterfaceReachesInternet(nullptr));
}

TEST(NetworkInterfaces, AnyOneInterfaceOfTheListIsEnough)
{
    Adapter loopback, down, up;
    loopback.entry.IfType = IF_TYPE_SOFTWARE_LOOPBACK;
    loopback.entry.OperStatus = IfOperStatusUp;
    loopback.entry.FirstGatewayAddress = &loopback.gateway;
    down.entry.IfType = IF_TYPE_ETHERNET_CSMACD;
    down.entry.OperStatus = IfOperStatusDown;
    down.entry.FirstGatewayAddress = &down.gateway;
    up.entry.IfType = IF_TYPE_ETHERNET_CSMACD;
    up.entry.OperStatus = IfOperStatusUp;
    up.entry.FirstGatewayAddress = &up.gateway;
    loopback.entry.Next = &down.entry;
    // Both entries have a gateway, yet one is loopback and the other is down. The interface that
    // counts is then linked in third place, so the walk must pass the two rejected entries to find
    // it.
    EXPECT_FALSE(NetworkInterfaces::AnyInterfaceReachesInternet(&loopback.entry));
    down.entry.Next = &up.entry;
    EXPECT_TRUE(NetworkInterfaces::AnyInterfaceReachesInternet(&loopback.entry));
}

TEST(NetworkInterfaces, SystemAnswerFollowsTheRuleAndCanBeFixedForTests)
{
    // The real answer depends on the machine; it must agree with the rule over the system's list.
    ULONG size = 64 * 1024;
    std::vector<BYTE> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    // The library passes more flags, but those leave out data that the rule does not read. The
    // gateway flag is the one needed here: without it FirstGatewayAddress would not be filled in.
    ULONG rc = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_INCLUDE_GATEWAYS, nullptr, list, &size);
    bool expected = rc == ERROR_SUCCESS && NetworkInterfaces::AnyInterfaceReachesInternet(list);
    EXPECT_EQ(NetworkInterfaces::CanUserAccessInternet(), expected);

    NetworkInterfaces::SetAnswerForTesting(1);
    EXPECT_TRUE(NetworkInterfaces::CanUserAccessInternet());
    NetworkInterfaces::SetAnswerForTesting(0);
    EXPECT_FALSE(NetworkInterfaces::CanUserAccessInternet());
    NetworkInterfaces::SetAnswerForTesting(-1);
    EXPECT_EQ(NetworkInterfaces::CanUserAccessInternet(), expected);
}

}  // namespace
