/*
 * Serves a compiled-in table and finds a region by binary search, which needs the rows in
 * ascending order of region.
 */
#include "NumberingPlan.h"
#include <algorithm>
#include <cwctype>

namespace {
const NumberingPlan kPlans[] = {
#include "NumberingPlans.inc"
};
}  // namespace

const std::vector<NumberingPlan>& NumberingPlan::All()
{
    static const std::vector<NumberingPlan> plans(std::begin(kPlans), std::end(kPlans));
    return plans;
}

const NumberingPlan* NumberingPlan::Find(const std::wstring& region)
{
    if (region.size() != 2)
        return nullptr;
    std::wstring upper = region;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    const auto& plans = All();
    const auto it =
        std::lower_bound(plans.begin(), plans.end(), upper,
                         [](const NumberingPlan& p, const std::wstring& r) { return r.compare(p.region) > 0; });
    // The search stops at the first region not below the one sought, so an unknown region lands on
    // a neighbour or the end.
    return it != plans.end() && upper == it->region ? &*it : nullptr;
}
