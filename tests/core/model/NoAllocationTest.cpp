// A run pass allocates nothing: every allocation of this program is counted.

#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(RunPass, AllocatesNothingOverAThousandPassesAndACycleStart) {
    auto patient = std::make_unique<PatientModel>();
    EnterRunLoop(*patient);
    RunModelPass(*patient, true);
    const long before = allocations.load();
    for (int pass = 0; pass < 1000; ++pass) {
        RunModelPass(*patient, true);
    }
    // Through a cycle end and the next cycle start with its requests.
    patient->Model.ApplyParametersPending = 1;
    patient->LV.ApplyParametersPending = 1;
    while (!RunModelPass(*patient, true).cycleEnded) {
    }
    RunModelPass(*patient, true);
    EXPECT_EQ(allocations.load() - before, 0);
}
