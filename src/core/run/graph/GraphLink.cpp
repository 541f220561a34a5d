#include "GraphLink.h"

void GraphLink::MarkRemoved() {
    // The event is set before the lock is released: the worker takes the lock once more
    // before it frees the link, so it never frees an event still being set.
    std::lock_guard guard(lock);
    removal.store(1, std::memory_order_release);
    drawn.Set();
}
