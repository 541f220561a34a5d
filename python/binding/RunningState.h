#pragma once
// The whole running state of a patient, which its file leaves out: the model's and the
// chambers' parameters (edited and active), states (running, cycle start, initial), the
// valves, the integration's stage values and the simulated time, plus the session's cycle
// count. A patient given back its running state runs on to the bit as if it had never
// stopped: in a pickle beside the file's bytes, and as the undo of a call that fails.

#include "model/PatientModel.h"

#include <cstdint>
#include <vector>

struct SessionCounters {
    int64_t cyclesRun = 0;
    int64_t stepsRun = 0; // of those cycles: the total simulated time in steps
    bool editsPending = true;
};

class RunningState {
public:
    static RunningState Capture(const PatientModel& patient, const SessionCounters& counters);
    // BadValue when the bytes are not a running state of this build's layout.
    static RunningState FromBytes(const std::vector<uint8_t>& bytes);

    void Restore(PatientModel& patient, SessionCounters& counters) const;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
