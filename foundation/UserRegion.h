#pragma once
#include <string>
#include "NumberingPlan.h"

// The region whose numbering plan national fax numbers are read in: the one the user chose (remembered
// under HKCU\Software\Pellam\<program>, value "NumberRegion"), else the country of the user's Windows
// settings, else the United States.
class UserRegion
{
public:
    // The plan of the chosen region, else of the system's, else of "US". Never null.
    static const NumberingPlan& Current();
    // The region of the user's Windows settings (GetUserGeoID), upper case; "" when the system names
    // none that the table knows.
    static std::wstring FromSystem();
    // Remembers region (two letters the table knows) as the user's choice; "" forgets the choice.
    // False when region is unknown or the setting cannot be written.
    static bool Choose(const std::wstring& region);
};
