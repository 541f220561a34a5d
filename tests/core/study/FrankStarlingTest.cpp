// The length-dependent activation against the measurements it was made to match (sealed
// valves, the 30 us step): the default patient, more filling (VU[7] 0.0022), 500 ml less
// (VU[7] 0.0032) and a weak left ventricle (kChem 1.2e8), each with the law off and on in
// both ventricles (n = 1, the built-in reference volumes); and the left ventricle's
// end-systolic pressure-volume relation from five preloads.

#include "model/RunPass.h"
#include "study/StudyPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

using namespace compartment;
constexpr double kMlPerM3 = 1e6;
constexpr double kMmHgPerPa = 0.0075;

struct Settled {
    double EDV, EF, forwardSV, AoMax, AoMin, LAMean, RVESV; // ml, %, ml, mmHg, mmHg
    double endSystolicV, endSystolicP;                      // LV: ml, mmHg
};

using Edit = std::function<void(PatientModel&)>;

// The settled cycle (to 1e-4), and one cycle more for the LV's end-systolic point: its
// least volume, where the ejection ends, and the pressure there.
Settled Settle(const Edit& edit, bool law) {
    auto patient = std::make_unique<PatientModel>();
    edit(*patient);
    for (CHeartChamber* c : {&patient->LV, &patient->RV}) {
        c->EditParameters([law](ChamberParameters& x) { x.FrankStarling = law ? 1 : 0; });
    }
    patient->TakeEditedParameters();
    Settled s{};
    const PointOutcome outcome =
        RunStudyPoint(*patient, {400, 1e-4, {}}, [&s](const CycleRecord& r) {
            const ModelState& m = r.patient.Model.State;
            s = {m.Vmax[LV] * kMlPerM3,
                 r.patient.Model.Indices.EF[LV],
                 r.measured.forwardSV[1],
                 m.Pmax[Ao] * kMmHgPerPa,
                 m.Pmin[Ao] * kMmHgPerPa,
                 r.measured.Pmean[LA],
                 m.Vmin[RV] * kMlPerM3,
                 0,
                 0};
        });
    EXPECT_TRUE(outcome.settled);
    double least = INFINITY;
    do {
        if (patient->Model.State.V[LV] < least) {
            least = patient->Model.State.V[LV];
            s.endSystolicV = least * kMlPerM3;
            s.endSystolicP = patient->Model.State.P[LV] * kMmHgPerPa;
        }
    } while (!RunModelPass(*patient).cycleEnded);
    return s;
}

Edit VenousUnstressedVolume(double vu) {
    return [vu](PatientModel& p) {
        p.Model.EditParameters([vu](ModelParameters& m) { m.VU[7] = vu; });
    };
}

// The slope of the least-squares line through the points, and its R^2.
std::pair<double, double> Line(const std::vector<std::pair<double, double>>& points) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (auto [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    const double n = static_cast<double>(points.size());
    const double covariance = n * sxy - sx * sy;
    return {covariance / (n * sxx - sx * sx),
            covariance * covariance / ((n * sxx - sx * sx) * (n * syy - sy * sy))};
}

} // namespace

TEST(FrankStarling, TheMeasuredCasesAndTheEndSystolicRelation) {
    // Five preloads (the default's 0.0027 among them) and the weak ventricle, law off
    // and on: twelve independent patients, each on a thread of its own.
    const double preloads[5] = {0.0022, 0.00245, 0.0027, 0.00295, 0.0032};
    std::vector<std::future<Settled>> runs;
    for (bool law : {false, true}) {
        for (double vu : preloads) {
            runs.push_back(std::async(std::launch::async, Settle, VenousUnstressedVolume(vu), law));
        }
        const Edit weak = [](PatientModel& p) {
            p.LV.EditParameters([](ChamberParameters& x) { x.kChem = 1.2e8; });
        };
        runs.push_back(std::async(std::launch::async, Settle, weak, law));
    }
    std::vector<Settled> r;
    for (auto& run : runs) {
        r.push_back(run.get());
    }

    // The table, law off then law on: default, more filling, 500 ml less, weak
    // LV. Tolerances: volumes 0.5 ml, EF 0.5 points, forward volume 0.3 ml and its
    // change 0.5 points, pressures 1 mmHg (the LA mean 0.2).
    struct Row {
        int run;
        double EDV, EF, forwardSV, change, AoMax, AoMin, LA, RVESV;
    };
    const Row table[8] = {
        {2, 125.5, 49.5, 62.1, 0, 121, 84, 6.4, 44.0},
        {0, 153.3, 40.7, 62.4, 0.4, 123, 86, 7.9, 113},
        {4, 97.6, 63.4, 61.9, -0.4, 120, 83, 4.9, -25.1},
        {5, 189.6, 24.7, 46.8, -24.6, 92, 65, 8.6, 27.5},
        {8, 102.6, 57.5, 59.0, 0, 127, 80, 6.7, 41.2},
        {6, 126.8, 56.9, 72.2, 22.3, 153, 97, 8.9, 53.5},
        {10, 79.9, 57.9, 46.3, -21.6, 102, 64, 4.5, 30.1},
        {11, 121.8, 47.2, 57.5, -2.6, 120, 78, 6.8, 40.8},
    };
    for (int i = 0; i < 8; ++i) {
        const Row& want = table[i];
        const Settled& got = r[want.run];
        const double base = r[i < 4 ? 2 : 8].forwardSV;
        SCOPED_TRACE(i);
        EXPECT_NEAR(got.EDV, want.EDV, 0.5);
        EXPECT_NEAR(got.EF, want.EF, 0.5);
        EXPECT_NEAR(got.forwardSV, want.forwardSV, 0.3);
        EXPECT_NEAR((got.forwardSV / base - 1) * 100, want.change, 0.5);
        EXPECT_NEAR(got.AoMax, want.AoMax, 1);
        EXPECT_NEAR(got.AoMin, want.AoMin, 1);
        EXPECT_NEAR(got.LAMean, want.LA, 0.2);
        EXPECT_NEAR(got.RVESV, want.RVESV, 0.5);
    }

    // The end-systolic pressure-volume relation: 0.05 mmHg/ml without the law, that of
    // a heart (1.5 to 3) with it, a straight line either way.
    for (bool law : {false, true}) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 5; ++i) {
            const Settled& s = r[(law ? 6 : 0) + i];
            points.push_back({s.endSystolicV, s.endSystolicP});
        }
        const auto [slope, r2] = Line(points);
        SCOPED_TRACE(law ? "law on" : "law off");
        if (law) {
            EXPECT_GE(slope, 1.5);
            EXPECT_LE(slope, 3);
        } else {
            EXPECT_NEAR(slope, 0.051, 0.005);
        }
        EXPECT_GE(r2, 0.99);
        RecordProperty(law ? "slope_on" : "slope_off", std::to_string(slope));
    }
}
