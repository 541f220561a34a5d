#include "PointSweep.h"

#include "BindingErrors.h"
#include "study/OrderedRun.h"
#include "study/RepeatedParameter.h"

#include <thread>

std::unique_ptr<PatientSession> PatientSource::Make() const {
    switch (kind) {
    case Kind::File:
        return PatientSession::Open(file);
    case Kind::Bytes:
        return PatientSession::FromBytes(bytes);
    case Kind::Default:
        break;
    }
    return std::make_unique<PatientSession>();
}

std::vector<PointResult> RunSweep(const PatientSource& source,
                                  const std::vector<PointEdits>& points, const PointRun& run,
                                  int jobs) {
    CheckCycleCount(run.maxCycles, "cycles");
    PatientSource base = source;
    {
        // Every name and value once on the base, so that a bad one is refused before a
        // long study has begun.
        std::unique_ptr<PatientSession> probe = base.Make();
        if (base.kind == PatientSource::Kind::File) {
            // The file is read once: one replaced or removed meanwhile changes no point.
            base = {PatientSource::Kind::Bytes, {}, probe->ToBytes()};
        }
        PatientModel names;
        for (const PointEdits& edits : points) {
            std::vector<std::string> pointNames;
            for (const auto& [name, value] : edits) {
                probe->Set(name, value);
                pointNames.push_back(name);
            }
            if (const std::string repeated = FindRepeatedParameter(names, pointNames);
                !repeated.empty()) {
                throw BadValue(repeated);
            }
        }
    }
    if (jobs < 1) {
        jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    std::vector<PointResult> results;
    results.reserve(points.size());
    RunInOrder<PointResult>(
        points.size(), jobs,
        [&](uint64_t i) {
            std::unique_ptr<PatientSession> patient = base.Make();
            for (const auto& [name, value] : points[i]) {
                patient->Set(name, value);
            }
            PointResult result;
            try {
                result.run = patient->Run(run);
            } catch (const BadValue& refused) {
                result.refusal = refused.what();
                result.run.outcome = patient->LastOutcome();
            }
            return result;
        },
        [&](uint64_t, PointResult result) { results.push_back(std::move(result)); });
    return results;
}
