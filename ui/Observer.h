#pragma once
#include <cstdint>

// Receives the events of the subjects it is registered with. The argument is the subject id of the
// subject that fired; an observer with several subjects compares it with each one's GetSubjectId and
// then reads that subject's event state.
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void Notify(std::uint32_t subjectId) = 0;
};
