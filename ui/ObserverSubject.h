#pragma once
#include <cstdint>
#include <vector>

class Observer;

// A source of events. Each subject gets a process-wide unique id at construction (1 for the first, taken
// from an atomically incremented counter). Observers are not owned; they are called in order of
// registration, once per registration, and there is no removal.
class ObserverSubject
{
public:
    ObserverSubject();
    virtual ~ObserverSubject();
    ObserverSubject(const ObserverSubject&) = delete;
    ObserverSubject& operator=(const ObserverSubject&) = delete;

    void AddObserver(Observer* observer);  // null is ignored
    void NotifyObservers();
    std::uint32_t GetSubjectId() const { return m_subjectId; }

private:
    std::vector<Observer*> m_observers;
    std::uint32_t m_subjectId;
};
