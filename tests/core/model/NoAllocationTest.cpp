// A run pass allocates nothing.

#include "TestSupport.h"

#include "AllocationWatch.h"

#include <memory>

TEST(RunPass, AllocatesNothingOverAThousandPassesAndACycleStart) {
    auto patient = std::make_unique<PatientModel>();
    EnterRunLoop(*patient);
    RunModelPass(*patient, true);
    const long before = AllocationCount();
    for (int pass = 0; pass < 1000; ++pass) {
        RunModelPass(*patient, true);
    }
    // Through a cycle end and the next cycle start with its requests.
    patient->Model.RequestApplyEdits(false);
    patient->LV.RequestApplyEdits(false);
    while (!RunModelPass(*patient, true).cycleEnded) {
    }
    RunModelPass(*patient, true);
    EXPECT_EQ(AllocationCount() - before, 0);
}
