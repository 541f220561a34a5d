#pragma once
// The worker's list of graph windows: doubly linked, always ending in an empty tail
// link. The user-interface thread only fills the tail and appends a new one; the worker
// only unlinks and frees links. The tail pointer is the one field both use.

#include "GraphLink.h"

#include <atomic>

class WindowTarget;

class GraphList {
public:
    GraphList();
    // Frees every link still in the list; the worker has ended by then.
    ~GraphList();

    GraphList(const GraphList&) = delete;
    GraphList& operator=(const GraphList&) = delete;

    // User-interface thread: puts the plot into the tail link, which becomes a graph of
    // the list once the new tail is published.
    void Register(GraphPlot& plot, WindowTarget& view);

    // Worker: the first link, and the tail as far as the worker may walk (never read its
    // payload).
    GraphLink* First() const { return m_pFirstLink; }
    GraphLink* Last() const { return m_pLastLink.load(std::memory_order_acquire); }
    bool Empty() const { return First() == Last(); }

    // Worker: unlinks a flagged link and frees it.
    void Remove(GraphLink* link);

private:
    GraphLink* m_pFirstLink;
    std::atomic<GraphLink*> m_pLastLink;
};
