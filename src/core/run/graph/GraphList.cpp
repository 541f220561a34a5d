#include "GraphList.h"

GraphList::GraphList() : m_pFirstLink(new GraphLink), m_pLastLink(m_pFirstLink) {}

GraphList::~GraphList() {
    GraphLink* link = m_pFirstLink;
    while (link != nullptr) {
        GraphLink* next = link->next;
        delete link;
        link = next;
    }
}

void GraphList::Register(GraphPlot& plot, WindowTarget& view) {
    plot.view = &view;
    GraphLink* tail = m_pLastLink.load(std::memory_order_relaxed);
    tail->plot = &plot;
    plot.link = tail;
    tail->drawn.Set();
    tail->removal.store(0, std::memory_order_relaxed);
    auto* newTail = new GraphLink;
    newTail->prev = tail;
    tail->next = newTail;
    // Last, and with release: the worker sees the link only once it is complete.
    m_pLastLink.store(newTail, std::memory_order_release);
}

void GraphList::Remove(GraphLink* link) {
    // The window sets the flag and the event inside the lock; once it has let go of the
    // lock entirely it has finished with the link.
    link->lock.WorkerAwaitRelease();
    if (link == m_pFirstLink) {
        m_pFirstLink = link->next;
        m_pFirstLink->prev = nullptr;
    } else {
        link->next->prev = link->prev;
        link->prev->next = link->next;
    }
    delete link;
}
