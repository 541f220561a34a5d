/*
 * Saves a patient's running state as one flat run of bytes and puts it back. Capture and Restore
 * both go through VisitState, which names each field once, so the two directions cannot differ in
 * order. Capture writes the layout name first, FromBytes accepts only bytes with that name and the
 * exact length, and Restore starts reading just past it.
 */
#include "RunningState.h"

#include "BindingErrors.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace {

// Names the layout: a state kept by another build with other records is refused, not
// misread.
constexpr std::string_view kMagic = "quorvan running state 2";

// Writes or reads the same fields in the same order, each as its bytes.
template <class Bytes>
struct Fields {
    // A vector of its own when writing, a const reference to the stored bytes when reading.
    Bytes bytes;
    size_t at = 0;

    template <class Value>
    void operator()(Value& value) {
        // A member that comes to own memory, such as a string, stops the build here, since its raw
        // bytes would be only pointers.
        static_assert(std::is_trivially_copyable_v<std::remove_const_t<Value>>);
        // The constness of the field picks the direction: a const patient is written out, a
        // mutable one is filled.
        if constexpr (std::is_const_v<Value>) {
            const auto* from = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), from, from + sizeof value);
        } else {
            if (bytes.size() - at < sizeof value) {
                throw BadValue("the running state is cut short");
            }
            std::memcpy(&value, bytes.data() + at, sizeof value);
            at += sizeof value;
        }
    }
};

// Every field of the running state, for a const patient (capture) or not (restore).
template <class Patient, class Counters, class Visit>
void VisitState(Patient& patient, Counters& counters, Visit& visit) {
    auto& model = patient.Model;
    // The stage increments are scratch every step writes before it reads them.
    visit(patient.Numerics);
    visit(model.Dt);
    visit(model.Valves);
    visit(model.ValveOpen);
    visit(model.ValveDirection);
    visit(model.Active);
    {
        std::lock_guard lock(model.EditedMutex);
        visit(model.Edited);
    }
    visit(model.State);
    visit(model.CycleStart);
    visit(model.Initial);
    visit(model.Indices);
    for (auto* chamber : {&patient.RA, &patient.RV, &patient.LA, &patient.LV}) {
        visit(chamber->Type);
        visit(chamber->Dt);
        visit(chamber->Active);
        {
            std::lock_guard lock(chamber->EditedMutex);
            visit(chamber->Edited);
        }
        visit(chamber->State);
        visit(chamber->CycleStart);
        visit(chamber->Initial);
    }
    visit(counters.cyclesRun);
    visit(counters.stepsRun);
    visit(counters.editsPending);
}

size_t StateSize() {
    // Measured once by writing out a default patient. Each field has a fixed size, so the result
    // holds for every patient.
    static const size_t size = [] {
        const PatientModel patient;
        const SessionCounters counters;
        Fields<std::vector<uint8_t>> writer;
        VisitState(patient, counters, writer);
        return writer.bytes.size();
    }();
    return size;
}

} // namespace

RunningState RunningState::Capture(const PatientModel& patient, const SessionCounters& counters) {
    Fields<std::vector<uint8_t>> writer;
    writer.bytes.reserve(kMagic.size() + StateSize());
    writer.bytes.insert(writer.bytes.end(), kMagic.begin(), kMagic.end());
    VisitState(patient, counters, writer);
    RunningState state;
    state.m_bytes = std::move(writer.bytes);
    return state;
}

RunningState RunningState::FromBytes(const std::vector<uint8_t>& bytes) {
    // The length is compared first, so that memcmp never reads past the end of a short input.
    if (bytes.size() != kMagic.size() + StateSize() ||
        std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        throw BadValue("not a running state of this build of quorvan");
    }
    RunningState state;
    state.m_bytes = bytes;
    return state;
}

void RunningState::Restore(PatientModel& patient, SessionCounters& counters) const {
    Fields<const std::vector<uint8_t>&> reader{m_bytes, kMagic.size()};
    VisitState(patient, counters, reader);
}
