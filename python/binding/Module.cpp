// The quorvan Python module's native part: patients, their runs and traces, and studies
// over many patients, on the core's model, document and study layers.

#include "BindingErrors.h"
#include "PatientSession.h"
#include "PointSweep.h"
#include "QuorvanVersion.h"
#include "ResultArrays.h"
#include "SignalWatch.h"
#include "TraceRows.h"
#include "model/ParameterNames.h"
#include "model/ParameterTable.h"
#include "model/RunPass.h"
#include "study/Scenario.h"
#include "study/SettleDetector.h"
#include "study/SettleMethod.h"
#include "study/SweepSpec.h"
#include "study/UsableCores.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace py = pybind11;

namespace {

using Release = py::call_guard<py::gil_scoped_release>;

// The patient file holds 8-bit text: Latin-1 both ways.
py::str FromLatin1(const std::string& text) {
    // Latin-1 maps each byte to the code point of the same number, so no byte value is
    // undecodable; a null result means that Python itself failed, with its error already set. The
    // call returns a new reference, which is why the result is stolen rather than borrowed.
    PyObject* s =
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (s == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(s);
}

// Encodes text for the patient file, one byte per character: "é" (U+00E9) becomes the byte 0xE9,
// while "€" (U+20AC) has no Latin-1 byte and is refused. Python's own encoding error is cleared
// first, so that the BadValue naming the field is the one error the caller sees.
std::string ToLatin1(const char* field, const py::str& text) {
    PyObject* bytes = PyUnicode_AsLatin1String(text.ptr());
    if (bytes == nullptr) {
        PyErr_Clear();
        throw BadValue(std::string(field) +
                       ": the patient file holds 8-bit text; use characters of Latin-1 only");
    }
    // Takes over the new reference, so the Python object is released once its bytes are copied
    // into the string.
    return std::string(py::reinterpret_steal<py::bytes>(bytes));
}

std::string TypeName(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

// A parameter's value: a real or whole number of any kind (int, float, bool, NumPy's);
// TypeError naming the parameter for text and anything else.
double NumberFor(const std::string& name, const py::handle& value) {
    // Text is turned away before any conversion is tried; what remains may convert through
    // __float__ or __index__, which is how NumPy's scalars get in.
    if (!PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr())) {
        const double number = PyFloat_AsDouble(value.ptr());
        // PyFloat_AsDouble returns -1.0 both for a failure and for a real -1, so the pending
        // Python error has to decide: patient["x"] = -1 passes here.
        if (!(number == -1.0 && PyErr_Occurred())) {
            return number;
        }
        PyErr_Clear();
    }
    throw py::type_error("patient[\"" + name + "\"] takes a number (int or float), not " +
                         TypeName(value) + " " + std::string(py::repr(value)));
}

// Issues a Python warning and needs the GIL. A nonzero result means that the user's warning filter
// turned the warning into an exception, which then has to travel on as one. Stack level 2 places
// the warning at the caller of the Python function that called into this module, so users see
// their own line.
void Warn(const std::string& message, PyObject* category = PyExc_RuntimeWarning) {
    if (PyErr_WarnEx(category, message.c_str(), 2) != 0) {
        throw py::error_already_set();
    }
}

// Gives at most one warning. A cycle that stopped being finite comes first, since such a run could
// not settle either; a run of fixed length passes untilSettled as false and so gets no complaint
// about settling.
void WarnAboutOutcome(const PointOutcome& outcome, bool untilSettled, int maxCycles) {
    if (outcome.firstNonFiniteCycle != 0) {
        Warn("cycle " + std::to_string(outcome.firstNonFiniteCycle) +
             " ended with values that are not finite; the run stopped there" +
             (outcome.nonFiniteCause.empty() ? "" : ": " + outcome.nonFiniteCause));
    } else if (untilSettled && !outcome.settled) {
        Warn("the run did not settle within " + std::to_string(maxCycles) + " cycles");
    }
}

// A scenario as quorvan.scenarios() gives it, its comments converted as every program
// converts them.
py::tuple ScenarioRow(const Scenario& scenario) {
    // The tuple is read by position: name, title, text, settings, targets, tolerance, limit,
    // comments. Settings become (name, value) pairs and targets their plain text. A change of
    // order here has to be made in the Python code that unpacks it too.
    py::list settings;
    for (const ScenarioSetting& setting : scenario.settings) {
        settings.append(py::make_tuple(setting.name, setting.value));
    }
    py::list targets;
    for (const ScenarioTarget& target : scenario.targets) {
        targets.append(target.text);
    }
    return py::make_tuple(scenario.name, scenario.title, scenario.text, settings, targets,
                          scenario.settleTolerance, scenario.settleLimit,
                          FromLatin1(ScenarioComments(scenario)));
}

// One text property of Patient: its Python name, the member that stores it and its help text. The
// pointer to member lets a single getter and setter, written once in the module's loop, serve each
// row of the table.
struct PersonalText {
    const char* name;
    std::string PersonalData::*field;
    const char* doc;
};

// A further text field needs just a row here. The names must stay string literals or live as long
// as the module, because the setters keep the bare pointer for their error messages.
const PersonalText kPersonalTexts[] = {
    {"first_name", &PersonalData::FirstName, "First name."},
    {"last_name", &PersonalData::LastName, "Last name."},
    {"patient_id", &PersonalData::PatientId, "ID."},
    {"age", &PersonalData::Age, "Age, as the file keeps it: text."},
    {"insurance_company", &PersonalData::InsuranceCompany, "Insurance company."},
    {"address_line1", &PersonalData::AddressLine1, "First address line."},
    {"address_line2", &PersonalData::AddressLine2, "Second address line."},
    {"address_line3", &PersonalData::AddressLine3, "Third address line."},
    {"comments", &PersonalData::Comments, "Comments."},
};

// Copies the seconds out inside WithPersonal and builds the Python object afterwards. Passing
// timezone.utc gives an aware datetime, so the result does not depend on the machine's time zone.
py::object DateOf(PatientSession& patient) {
    const int32_t seconds =
        patient.WithPersonal([](PersonalData& p) { return p.DateOfInvestigation.seconds; });
    const py::module_ datetime = py::module_::import("datetime");
    return datetime.attr("datetime")
        .attr("fromtimestamp")(seconds, datetime.attr("timezone").attr("utc"));
}

// Accepts a datetime or an integer. An aware datetime counts by its own offset, while Python reads
// a naive one as local time, so a naive value can come back from DateOf with a different hour. A
// float is refused with TypeError.
void SetDate(PatientSession& patient, const py::object& value) {
    const py::module_ datetime = py::module_::import("datetime");
    double seconds = 0;
    if (py::isinstance(value, datetime.attr("datetime"))) {
        seconds = value.attr("timestamp")().cast<double>();
    } else if (py::isinstance<py::int_>(value)) {
        seconds = value.cast<double>();
    } else {
        throw py::type_error("date_of_investigation takes a datetime.datetime or whole seconds "
                             "since 1970");
    }
    // Rounds to the earlier second on both sides of 1970: 1.5 becomes 1 and -0.5 becomes -1, where
    // a plain cast would give 0.
    seconds = std::floor(seconds);
    // Written as a negated range so that NaN fails as well. It must come before the cast below,
    // because converting a double outside -2147483648 to 2147483647 to int32_t is undefined in
    // C++.
    if (!(seconds >= std::numeric_limits<int32_t>::min() &&
          seconds <= std::numeric_limits<int32_t>::max())) {
        throw BadValue("date_of_investigation: the patient file holds dates from 1901 to 2038");
    }
    // WithPersonal hands back what its callable returns; a write has nothing to tell, so the 0 is
    // a filler.
    patient.WithPersonal([&](PersonalData& p) {
        p.DateOfInvestigation.seconds = static_cast<int32_t>(seconds);
        return 0;
    });
}

// A run of fixed length: the settle tolerance is left as PointRun sets it up, and RunWatched tells
// the two sorts of run apart by whether it holds a value.
PointRun Cycles(int cycles) {
    PointRun run;
    run.maxCycles = cycles;
    return run;
}

// A run that may end early, once settled, with maxCycles as its upper bound. The bound is taken as
// given, so callers pass it through CountOf first.
PointRun UntilSettled(double tol, int maxCycles, const std::string& settle) {
    // The negated comparison refuses zero, negative numbers and NaN; infinity is greater than zero
    // and needs the second test.
    if (!(tol > 0) || !std::isfinite(tol)) {
        throw BadValue("tol must be a positive finite number");
    }
    PointRun run;
    run.maxCycles = maxCycles;
    run.settleTolerance = tol;
    if (!ParseSettleMethod(settle, run.method)) {
        throw BadValue("settle must be \"anderson\" or \"plain\", not \"" + settle + "\"");
    }
    return run;
}

// The valve scheme of its name, or BadValue naming the two there are.
ValveScheme ValveSchemeOf(const std::string& name) {
    const std::optional<ValveScheme> scheme = ValveSchemeFromName(name);
    if (!scheme) {
        throw BadValue("valves must be \"sealed\" or \"step-end\", not \"" + name + "\"");
    }
    return *scheme;
}

// A step length a run may take, or BadValue saying the range.
double StepOf(double step) {
    // StepLengthProblem answers with an empty text for a step that may be used, and otherwise with
    // the message to show.
    if (const std::string problem = StepLengthProblem(step); !problem.empty()) {
        throw BadValue(problem);
    }
    return step;
}

// How a run until settled went about it, as the runner's JSONL "settle"; None for a run
// of fixed length.
py::object SettleDict(const PointOutcome& o) {
    // An empty method name is the mark of a run that did not look for a settled state.
    if (o.settle.method.empty()) {
        return py::none();
    }
    py::dict d;
    d["method"] = o.settle.method;
    d["cycles"] = o.settle.cycles;
    d["maps"] = o.settle.maps;
    d["restarts"] = o.settle.restarts;
    // A residual that is infinite or NaN is given as None, so Python code must test for None
    // before comparing it with a tolerance.
    d["residual"] = std::isfinite(o.settle.residual) ? py::object(py::float_(o.settle.residual))
                                                     : py::object(py::none());
    d["confirmed"] = o.settle.confirmed;
    return d;
}

// A whole number from lo to hi, or BadValue saying the range (also for numbers too large
// for any integer type); TypeError for what is not an integer.
int CountOf(const py::object& number, const char* what, int lo, int hi) {
    // PyNumber_Index takes int, bool and NumPy's integers, but refuses every float, even 3.0, with
    // a TypeError. It returns a new reference or null, so the result is stolen and then tested.
    const py::int_ whole = py::reinterpret_steal<py::int_>(PyNumber_Index(number.ptr()));
    if (!whole) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
    // On overflow the returned value is just -1, which says nothing about the number given, so the
    // flag is tested too: 2**70 sets it and is refused like any other number above hi.
    if (overflow != 0 || value < lo || value > hi) {
        // An upper bound equal to the largest int stands for no bound worth naming: every = 0
        // reads "every must be at least 1, not 0", whereas jobs = 0 names both ends of its range.
        const std::string range = hi == std::numeric_limits<int>::max()
                                      ? "at least " + std::to_string(lo)
                                      : std::to_string(lo) + " to " + std::to_string(hi);
        // The number is printed from the Python integer, not from value, so one too large for long
        // long still appears in full.
        throw BadValue(std::string(what) + " must be " + range + ", not " +
                       std::string(py::str(static_cast<const py::handle&>(whole))));
    }
    return static_cast<int>(value);
}

// A run that stops on Ctrl-C within a twentieth of a second: KeyboardInterrupt, its
// `partial` the reports of the cycles the patient completed (and keeps).
py::array RunWatched(PatientSession& self, const PointRun& run) {
    // The watch is set up while the GIL is held and has to outlive the run, because the stop
    // callback refers to it. That callback is called with the GIL released, so it must not touch
    // Python objects without taking the GIL back.
    SignalWatch watch;
    RunControl control;
    control.stop = [&] { return watch.Interrupted(); };
    RunResult result;
    {
        py::gil_scoped_release release;
        result = self.Run(run, control);
    }
    // Built before the interruption is looked at, since an interrupted run hands the same array to
    // the exception as its partial result. The move leaves result.reports spent.
    py::array reports = CycleArray(std::move(result.reports));
    if (result.interrupted) {
        watch.Raise(reports);
    }
    WarnAboutOutcome(result.outcome, run.settleTolerance.has_value(), run.maxCycles);
    // Where a cycle left what the model can represent.
    for (const std::string& warning : result.warnings) {
        // These use UserWarning, unlike the RuntimeWarning of the outcome, so a user can filter or
        // escalate the two kinds separately.
        Warn(warning, PyExc_UserWarning);
    }
    return reports;
}

// A finished point as the package takes it: (index, reports, outcome, refusal, warnings).
py::tuple PointTuple(FinishedPoint&& point) {
    // Only the reports are moved out; the other items are separate members, so the unspecified
    // order in which the arguments are evaluated does no harm. The refusal and outcome are passed
    // for each point, whether it ran or not, and the caller tells the cases apart.
    return py::make_tuple(point.index, CycleArray(std::move(point.result.run.reports)),
                          point.result.run.outcome, point.result.refusal,
                          py::cast(point.result.run.warnings));
}

py::list PointTuples(std::vector<FinishedPoint>&& points) {
    py::list out;
    for (FinishedPoint& point : points) {
        out.append(PointTuple(std::move(point)));
    }
    return out;
}

// Take of a study, with Ctrl-C: the study stops, and the KeyboardInterrupt's `partial`
// holds every point that finished and was not taken yet.
py::list TakeWatched(PointSweep& sweep, double seconds) {
    // The wait is cut to whole milliseconds: 1.5 gives 1500 and 0.0004 gives 0. A negative number
    // becomes 0, and so does NaN, because std::max keeps its first argument when the comparison is
    // false; swapping the arguments would lose that.
    const auto wait = std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, seconds) * 1e3));
    std::vector<FinishedPoint> taken;
    {
        py::gil_scoped_release release;
        // Waiting without the GIL lets other Python threads go on meanwhile.
        taken = sweep.Take(wait);
    }
    // Runs the Python handlers of signals that came during the wait; a nonzero result means that a
    // handler raised, as the default one for Ctrl-C does. Python runs handlers on its main thread
    // alone, so a take from another thread returns as usual.
    if (PyErr_CheckSignals() != 0) {
        // Constructing this takes the pending exception out of the interpreter. That must happen
        // first, because the code below creates Python objects and sets an attribute, which should
        // not be done with an error still pending.
        py::error_already_set error;
        std::vector<FinishedPoint> left;
        {
            py::gil_scoped_release release;
            left = sweep.Stop();
        }
        // What this call had already taken goes first and what Stop returns is added behind it.
        // Without the join, the points taken just before the interruption would be lost, as the
        // normal return is not reached.
        for (FinishedPoint& point : left) {
            taken.push_back(std::move(point));
        }
        py::setattr(error.value(), "partial", PointTuples(std::move(taken)));
        throw error;
    }
    return PointTuples(std::move(taken));
}

py::bytes Bytes(const std::vector<uint8_t>& bytes) {
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> FromBytes(const py::handle& bytes) {
    // The view points into Python's own object, which the caller's reference keeps alive for the
    // length of this call. The copy made from it belongs to C++ alone and can therefore be used
    // after the GIL is released.
    const std::string_view view = bytes.cast<py::bytes>();
    return std::vector<uint8_t>(view.begin(), view.end());
}

} // namespace

PYBIND11_MODULE(_quorvan, m) {
    m.doc() = "The native part of quorvan: see the package's documentation.";

    // Turns the module's C++ exceptions into Python ones. OutOfLimits needs no branch, as it
    // derives from BadValue and becomes a ValueError. An exception that matches no branch leaves
    // the lambda again, and pybind11 then offers it to the translators registered before this one.
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure) {
                std::rethrow_exception(failure);
            }
        } catch (const UnknownName& e) {
            PyErr_SetString(PyExc_KeyError, e.what());
        } catch (const BadValue& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const FileProblem& e) {
            // OSError(errno, text) is the subclass the number names (FileNotFoundError).
            if (e.errorNumber != 0) {
                PyErr_SetObject(PyExc_OSError, py::make_tuple(e.errorNumber, e.what()).ptr());
            } else {
                PyErr_SetString(PyExc_OSError, e.what());
            }
        } catch (const PatientBusy& e) {
            PyErr_SetString(PyExc_RuntimeError, e.what());
        }
    });

    py::class_<PointOutcome>(m, "RunOutcome", "How the last run of a patient ended.")
        .def_readonly("cycles_run", &PointOutcome::cyclesRun, "Cycles the run completed.")
        .def_readonly("settled", &PointOutcome::settled, "The run reached a periodic state.")
        .def_readonly("period", &PointOutcome::period,
                      "Once settled, the period in heart cycles; else 0.")
        .def_readonly("first_nonfinite_cycle", &PointOutcome::firstNonFiniteCycle,
                      "The cycle whose end state was no longer finite (the run stopped "
                      "there), counted in this run; 0: none.")
        .def_readonly("refusal", &PointOutcome::refusal,
                      "Why the patient could not run at all; empty when it ran.")
        .def_readonly("nonfinite_cause", &PointOutcome::nonFiniteCause,
                      "Why the values stopped being finite, as far as the parameters show it "
                      "(a step too long for a stiff compartment, a pump speed no head stops, "
                      "values their parameters cannot hold); empty when they show nothing.")
        .def_property_readonly("settle", &SettleDict,
                               "How a run until settled got there: a dict with method "
                               "(\"anderson\", \"plain\", or the fallback that took over: "
                               "\"stalled\", \"not finite\", \"no period\"), cycles, maps, "
                               "restarts, residual and confirmed; None for a run of fixed "
                               "length.")
        .def("__repr__", [](const PointOutcome& o) {
            return "RunOutcome(cycles_run=" + std::to_string(o.cyclesRun) +
                   ", settled=" + (o.settled ? "True" : "False") +
                   ", period=" + std::to_string(o.period) +
                   ", first_nonfinite_cycle=" + std::to_string(o.firstNonFiniteCycle) + ")";
        });

    py::class_<PatientSession> patient(m, "Patient",
                                       R"(One patient: personal data, parameters and the
circulation state, run headless on the calling thread with the GIL released.

Patient() is the built-in default patient; Patient.open(path) reads a .ptn file.
Parameters are read and written by the names quorvan-sim --set takes
(patient["Frequency"] = 60, patient["LV.kChem"], patient["R[9]"]), in SI units; a
change is taken at the start of the next run. Runs continue from where the last one
stopped.)");
    patient
        .def(py::init([](const std::string& valves, double step) {
                 // Both settings are checked before the session is built, so a wrong scheme or
                 // step costs no construction. The numerics are plain C++ values, which lets the
                 // rest run without the GIL.
                 const RunNumerics numerics{ValveSchemeOf(valves), StepOf(step)};
                 py::gil_scoped_release release;
                 auto made = std::make_unique<PatientSession>();
                 made->SetNumerics(numerics);
                 return made;
             }),
             py::arg("valves") = "sealed", py::arg("step") = kDefaultStepLength,
             "The built-in default patient. valves: \"sealed\" (a closed outflow valve "
             "passes no blood) or \"step-end\" (the flow scaled at each step's end, as in "
             "earlier results); step: the time step in s.")
        .def_static("open", &PatientSession::Open, py::arg("path"), Release(),
                    "The patient of a .ptn file; OSError when it cannot be read.")
        .def("_save", &PatientSession::Save, py::arg("path"), Release(),
             "Stores the patient into a .ptn file, replacing it only once the new file is "
             "complete. After a run the stored cycle start is the end of its last cycle.")
        .def(
            "__getitem__",
            [](PatientSession& self, const std::string& name) -> py::object {
                const ParameterValue v = self.Get(name);
                // The session hands out each value as a double with a flag; the flag decides the
                // Python type, so a whole-number parameter holding 3.0 reads back as 3 and not as
                // 3.0.
                if (v.integer) {
                    return py::int_(static_cast<int64_t>(v.value));
                }
                return py::float_(v.value);
            },
            py::arg("name"))
        .def(
            "__setitem__",
            [](PatientSession& self, const std::string& name, const py::object& value) {
                // The value is converted before Set sees the name, so text given to an unknown
                // name raises TypeError, not KeyError.
                self.Set(name, NumberFor(name, value));
            },
            py::arg("name"), py::arg("value"))
        .def(
            "_run",
            [](PatientSession& self, const py::object& cycles) {
                // Zero cycles is a permitted count; the range check refuses negative numbers and
                // those above kMaxCycles before the patient is touched.
                const int count = CountOf(cycles, "cycles", 0, kMaxCycles);
                return RunWatched(self, Cycles(count));
            },
            py::arg("cycles"))
        .def(
            "_run_until_settled",
            [](PatientSession& self, double tol, const py::object& maxCycles,
               const std::string& settle) {
                // The count is checked before the tolerance and the method, so when several
                // arguments are wrong the message is about max_cycles.
                const int count = CountOf(maxCycles, "max_cycles", 0, kMaxCycles);
                return RunWatched(self, UntilSettled(tol, count, settle));
            },
            py::arg("tol"), py::arg("max_cycles"), py::arg("settle"))
        .def(
            "_trace",
            [](PatientSession& self, const py::object& cycles, const py::object& every, double dt,
               const std::vector<int>& signals, const std::vector<double>& scales) {
                TraceRequest request;
                request.cycles = CountOf(cycles, "cycles", 0, kMaxCycles);
                request.every = CountOf(every, "every", 1, std::numeric_limits<int>::max());
                request.dt = dt;
                // Signals and scales belong together by position. Both lists are copied into the
                // request, so signals is still whole when its size is needed for the row width
                // below.
                request.signals = {signals, scales};
                SignalWatch watch;
                TraceResult result;
                {
                    py::gil_scoped_release release;
                    result = self.Trace(request, [&] { return watch.Interrupted(); });
                }
                // The rows come as one flat run of numbers, and the second argument is the width
                // that cuts them up: the time columns plus one column per signal. As with a run,
                // the array is built before the interruption test so that it can be the partial
                // result.
                py::array rows =
                    RowArray(std::move(result.rows), kTraceTimeColumns + signals.size());
                if (result.interrupted) {
                    watch.Raise(rows);
                }
                // With false here the settling warning cannot occur, and the warning about values
                // that are not finite is all that remains.
                WarnAboutOutcome(result.outcome, false, request.cycles);
                return rows;
            },
            py::arg("cycles"), py::arg("every"), py::arg("dt"), py::arg("signals"),
            py::arg("scales"))
        .def("_out_of_limits_warning", &PatientSession::OutOfLimitsWarning, py::arg("file"))
        .def_property(
            "valves",
            [](PatientSession& self) {
                return std::string(ValveSchemeName(self.Numerics().valves));
            },
            [](PatientSession& self, const std::string& valves) {
                // Reads both settings, replaces one and writes both back, so the step stays as it
                // was. An unknown name throws before SetNumerics is reached and leaves the patient
                // unchanged.
                RunNumerics numerics = self.Numerics();
                numerics.valves = ValveSchemeOf(valves);
                self.SetNumerics(numerics);
            },
            "How the outflow valves act: \"sealed\" (default; a closed valve passes no blood) "
            "or \"step-end\" (the flow scaled at each step's end, as in earlier results); "
            "taken by the next run.")
        .def_property(
            "step", [](PatientSession& self) { return self.Numerics().step; },
            [](PatientSession& self, double step) {
                RunNumerics numerics = self.Numerics();
                // StepOf throws for a step outside the range, again before anything is stored.
                numerics.step = StepOf(step);
                self.SetNumerics(numerics);
            },
            "The time step in s (1e-07 to 3e-05, default 3e-05); taken by the next run.")
        .def_property_readonly("cycles_run", &PatientSession::CyclesRun,
                               "Cycles run since the patient was made or opened.")
        .def_property_readonly("last_run", &PatientSession::LastOutcome,
                               "How the last run or trace ended (RunOutcome).")
        .def_property("date_of_investigation", &DateOf, &SetDate,
                      "Date of investigation, a datetime in UTC; whole seconds as the file "
                      "keeps them.")
        .def(
            "_to_bytes", [](PatientSession& self) { return Bytes(self.ToBytes()); },
            "The patient's file as bytes, as save writes it.")
        .def_static(
            "from_bytes",
            [](const py::bytes& bytes) {
                // The bytes have to be copied out while the GIL is still held; the parsing that
                // follows works on the copy alone.
                const std::vector<uint8_t> data = FromBytes(bytes);
                py::gil_scoped_release release;
                return PatientSession::FromBytes(data);
            },
            py::arg("data"), "The patient of a file's bytes; ValueError when they are not one.")
        // The file's bytes and the running state the file leaves out, so that a patient
        // unpickled in another process runs on exactly as this one would.
        .def(py::pickle(
            [](PatientSession& self) {
                // The order of the pair is the pickle format: file bytes first, running state
                // second. The restoring function below reads them by index, so stored pickles
                // depend on it.
                return py::object(
                    py::make_tuple(Bytes(self.ToBytes()), Bytes(self.RunningStateBytes())));
            },
            [](const py::object& state) {
                if (py::isinstance<py::bytes>(state)) { // a pickle of the file alone
                    return PatientSession::FromBytes(FromBytes(state));
                }
                const py::tuple parts = state.cast<py::tuple>();
                // The patient is first built from the file's bytes, and the running state is then
                // laid over it; the other order has no patient to restore into.
                std::unique_ptr<PatientSession> patient =
                    PatientSession::FromBytes(FromBytes(parts[0]));
                patient->RestoreRunningState(FromBytes(parts[1]));
                return patient;
            }));
    for (const PersonalText& text : kPersonalTexts) {
        // The lambdas below outlive this loop, so they capture copies of the member pointer and
        // the name instead of a reference to the table row.
        auto field = text.field;
        const char* name = text.name;
        patient.def_property(
            text.name,
            [field](PatientSession& self) {
                // The inner lambda returns the string by value, so the text is decoded from a copy
                // after WithPersonal has finished.
                return FromLatin1(self.WithPersonal([&](PersonalData& p) { return p.*field; }));
            },
            [field, name](PatientSession& self, const py::object& value) {
                if (!py::isinstance<py::str>(value)) {
                    throw py::type_error(std::string(name) +
                                         " is text, as the patient file keeps it: give a "
                                         "str, not " +
                                         TypeName(value) + " " + std::string(py::repr(value)));
                }
                // The encoding is done before the personal data is opened: text that Latin-1
                // cannot hold throws here and the old text stays in place.
                std::string latin1 = ToLatin1(name, value);
                self.WithPersonal([&](PersonalData& p) {
                    p.*field = std::move(latin1);
                    return 0;
                });
            },
            text.doc);
    }

    py::class_<PointSweep>(m, "_Sweep", "A study running on worker threads.")
        .def(py::init([](int baseKind, const std::filesystem::path& file, const py::bytes& bytes,
                         std::vector<PointEdits> points, const py::object& cycles,
                         std::optional<double> tol, const std::string& settle,
                         const py::object& jobs, bool keepLast, const std::string& valves,
                         double step) {
                 const RunNumerics numerics{ValveSchemeOf(valves), StepOf(step)};
                 PatientSource base;
                 // The number is cast without a check, so the Python side must pass the values of
                 // PatientSource::Kind, and renumbering that enum means changing both.
                 base.kind = static_cast<PatientSource::Kind>(baseKind);
                 base.file = file;
                 base.bytes = FromBytes(bytes);
                 const int count = CountOf(cycles, "cycles", 0, kMaxCycles);
                 // A tolerance of None selects a fixed length, and settle is then not looked at;
                 // with a tolerance, cycles becomes the upper bound.
                 const PointRun run = tol ? UntilSettled(*tol, count, settle) : Cycles(count);
                 // As the runner: the cores this process may use, unless told.
                 const int threads = jobs.is_none() ? std::min(UsableCores(), kMaxJobs)
                                                    : CountOf(jobs, "jobs", 1, kMaxJobs);
                 // From here on just C++ values are used, as the points, bytes and counts were
                 // converted above.
                 py::gil_scoped_release release;
                 return std::make_unique<PointSweep>(base, std::move(points), run, numerics,
                                                     threads, keepLast);
             }),
             py::arg("base_kind"), py::arg("file"), py::arg("data"), py::arg("points"),
             py::arg("cycles"), py::arg("tol"), py::arg("settle"), py::arg("jobs"),
             py::arg("keep_last"), py::arg("valves") = "sealed",
             py::arg("step") = kDefaultStepLength)
        .def("take", &TakeWatched, py::arg("seconds"),
             "The points finished since the last take, waiting up to `seconds` for one: "
             "[(index, reports, outcome, refusal)].")
        .def_property_readonly("finished", [](PointSweep& self) { return self.Finished(); })
        .def("stop",
             [](PointSweep& self) {
                 // Declared outside the inner block so that the points survive it: Stop runs
                 // without the GIL, and the tuples are made once the GIL is held again.
                 std::vector<FinishedPoint> left;
                 {
                     py::gil_scoped_release release;
                     left = self.Stop();
                 }
                 return PointTuples(std::move(left));
             })
        .def("__len__", &PointSweep::Count);

    m.def(
        "_grid",
        [](const std::vector<std::string>& names, const std::vector<std::vector<double>>& values) {
            std::vector<SweepAxis> axes;
            for (size_t i = 0; i < names.size(); ++i) {
                // A name without its list of values makes at() throw std::out_of_range, which
                // pybind11 raises as IndexError; lists beyond the last name are ignored.
                axes.push_back(SweepAxis{names[i], values.at(i)});
            }
            const uint64_t count = PointCount(axes);
            // The size is tested before the reservation and the loop, so a grid that is too large
            // is refused without memory being taken for its points.
            if (count > kMaxStudyPoints) {
                throw BadValue("a study has at most " + std::to_string(kMaxStudyPoints) +
                               " points");
            }
            std::vector<std::vector<double>> points;
            points.reserve(static_cast<size_t>(count));
            for (uint64_t i = 0; i < count; ++i) {
                points.push_back(PointValues(axes, i));
            }
            return points;
        },
        py::arg("names"), py::arg("values"));

    m.def("_parameter_table", [] {
        py::list rows;
        for (const ParameterEntry& entry : ParameterTable()) {
            const ParameterKind& kind = *entry.kind;
            const char* type = kind.type == ParameterType::Real      ? "real"
                               : kind.type == ParameterType::Integer ? "integer"
                                                                     : "switch";
            // Whole-number wording is asked for integers and switches alike. An empty text means
            // that the entry has no limit to state, and it reaches Python as None.
            const std::string allowed = entry.limit.Text(kind.type != ParameterType::Real);
            rows.append(py::make_tuple(entry.name, entry.label(), entry.meaning, entry.unit(),
                                       entry.defaultValue, kind.lowest, kind.highest, type,
                                       allowed.empty() ? py::object(py::none())
                                                       : py::object(py::str(allowed))));
        }
        return rows;
    });
    m.def("_scenarios", [](const std::filesystem::path& folder) {
        std::string error;
        const std::vector<Scenario> scenarios = LoadScenarios(folder, error);
        py::list rows;
        for (const Scenario& scenario : scenarios) {
            rows.append(ScenarioRow(scenario));
        }
        // A problem in the folder is returned beside the scenarios that were loaded and not
        // raised, which leaves the choice between warning and failing to the caller.
        return py::make_tuple(rows, error);
    });
    m.def("_find_scenario", [](const std::filesystem::path& folder, const std::string& name) {
        std::string error;
        const std::optional<Scenario> scenario = FindScenario(folder, name, error);
        if (!scenario) {
            // Here the caller wants one scenario, so its absence is raised as ValueError with the
            // text that FindScenario left in error.
            throw BadValue(error);
        }
        return ScenarioRow(*scenario);
    });
    m.attr("__version__") = kQuorvanVersion;
    m.attr("CYCLE_DTYPE") = CycleDtype();
    // The column and signal names are turned from lists into tuples, so Python code cannot alter
    // these shared module constants in place.
    m.attr("TRACE_COLUMNS") = py::tuple(py::cast(TraceColumnNames()));
    m.attr("SIGNALS") = py::tuple(py::cast(SignalNames()));
    m.attr("STEP_LENGTH") = kRunStepLength;
}
