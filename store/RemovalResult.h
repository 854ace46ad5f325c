#pragma once
#include <cstdint>
#include <vector>

// One per record handed to PhonebookDB::RemoveEntries, in the same order: the caller's list row and
// whether the store removed the record.
struct RemovalResult
{
    int32_t row;
    bool removed;
};

using RemovalResultList = std::vector<RemovalResult>;
