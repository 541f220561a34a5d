#pragma once
// How the worker keeps pace with one graph view, and all it says to it: a batch handed
// over, the view asked to answer by the time the worker will want the next one, and the
// wait for the answer where the worker can collect no further.

#include "GraphLink.h"

#include <cstdint>

class RunGate;

class ViewPacing {
public:
    explicit ViewPacing(GraphLink& link) : m_link(link) {}

    // The view has finished with the batch handed over last.
    bool Drawn() const { return m_link.drawn.IsSet(); }
    // Posts the batch now in the ready areas; the view has them until it is drawn. With
    // the link's lock held.
    void PostBatch();
    // A point was added, count now pending, while the batch handed over may not be drawn
    // yet: at half a batch the view is asked to answer within as long again as the first
    // half took, at each whole batch within as long as that batch took, and at once where
    // the pending area is full (HeldAt). With the link's lock held.
    void Collected(int32_t count, int32_t batchSize) {
        if (count < batchSize ? count == batchSize / 2 : count % batchSize == 0) {
            AskForAnswer(count, batchSize);
        }
    }
    // Returns once the batch handed over is drawn; without the link's lock. The worker
    // looks for a while before it sleeps; gate, when given, counts it as held meanwhile.
    void WaitUntilDrawn(RunGate* gate);

private:
    // Unless the view has drawn already.
    void AskForAnswer(int32_t count, int32_t batchSize);

    GraphLink& m_link;
};
