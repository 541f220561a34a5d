#pragma once
// How a run integrates the model: how the outflow valves act on the flow through them,
// and the step length. Neither is a parameter of the patient, and the file keeps neither:
// the run, the batch runner and the Python module choose them.

#include <optional>
#include <string>
#include <string_view>

// How the outflow valves (RV->Pa, LV->Ao) act on their inertial flows.
// - Sealed: the opening s scales the drive of the flow in every Runge-Kutta stage,
//   L dF/dt = s (1 - a) dP - R F, and a shut valve (s = 0) holds its flow at 0, so a
//   closed competent valve passes no blood and a partly open one passes what its opening
//   lets through, whatever the step.
// - StepEnd: the stages integrate the flow as if the valve were open and the step's end
//   multiplies it by the opening; within a step a closed valve lets blood through, as
//   much as the step is long. Kept to reproduce earlier results bit for bit.
enum class ValveScheme { Sealed, StepEnd };

// "sealed", "step-end": the names the runner, the Python module and the reports use.
const char* ValveSchemeName(ValveScheme scheme);
std::optional<ValveScheme> ValveSchemeFromName(std::string_view name);

// The step length a run takes unless told otherwise, s.
inline constexpr double kDefaultStepLength = 3e-5;
// The step lengths a run may be given. The explicit step of the default patient becomes
// unstable between 3.2e-5 and 3.5e-5 s (its values stop being finite within a cycle),
// so the default is the longest; shorter ones check that a result does not depend on
// the step, down to where a default cycle takes eight million steps.
inline constexpr double kShortestStepLength = 1e-7;
inline constexpr double kLongestStepLength = kDefaultStepLength;

// Empty when step is a step length a run may take; otherwise why not, naming the range.
std::string StepLengthProblem(double step);

struct RunNumerics {
    ValveScheme valves = ValveScheme::Sealed;
    double step = kDefaultStepLength;

    bool operator==(const RunNumerics&) const = default;
};
