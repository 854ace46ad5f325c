#pragma once
#include <vector>
#include "PhonebookEntry.h"
#include "SharedPtr.h"

// A list of records as the store binding fills it: records in the store's order, each kept alive as long
// as any list or copy refers to it.
using RecordList = std::vector<SharedPtr<PhonebookEntry>>;
