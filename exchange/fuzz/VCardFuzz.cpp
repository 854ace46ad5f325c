// libFuzzer target: the contact card parser over any bytes, and every card it finds written again.
#include <cstddef>
#include <cstdint>
#include <string>
#include "VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool readAsAnsi = false;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const VCardContact& card : vcard::Parse(bytes, readAsAnsi)) {
        const std::string written =
            vcard::Card(card.name.c_str(), card.faxNumber.c_str(), card.organization.c_str(), card.phoneNumber.c_str(),
                        card.emailAddress.c_str(), card.mailbox.c_str());
        // What the writer writes reads back as one card.
        bool again = false;
        if (vcard::Parse(written, again).size() != 1)
            __builtin_trap();
    }
    return 0;
}
