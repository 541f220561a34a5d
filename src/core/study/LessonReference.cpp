#include "LessonReference.h"

std::vector<CurveTrace> ScenarioReferenceTraces(const Scenario& scenario,
                                                const LessonWindow& window, double timeAxisSeconds,
                                                std::string& error) {
    (void)scenario;
    (void)window;
    (void)timeAxisSeconds;
    error = "the reference curves of a scenario are not computed yet";
    return {};
}
