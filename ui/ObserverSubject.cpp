#include "ObserverSubject.h"
#include "Observer.h"
#include <atomic>

namespace {
std::atomic<std::uint32_t> g_lastSubjectId{0};
}

ObserverSubject::ObserverSubject() : m_subjectId(g_lastSubjectId.fetch_add(1, std::memory_order_relaxed) + 1) {}

ObserverSubject::~ObserverSubject() = default;

void ObserverSubject::AddObserver(Observer* observer)
{
    if (observer)
        m_observers.push_back(observer);
}

void ObserverSubject::NotifyObservers()
{
    // An observer may register further observers while being notified; index, never iterate.
    for (size_t i = 0; i < m_observers.size(); ++i)
        m_observers[i]->Notify(m_subjectId);
}
