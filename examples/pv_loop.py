#!/usr/bin/python3
"""The left ventricle's pressure-volume loop at rest and with a stronger contraction.

    /usr/bin/python3 examples/pv_loop.py pv_loop.png [patient.ptn]
    /usr/bin/python3 examples/pv_loop.py --help

Opens the patient (default: the built-in one), runs it until it has settled, traces one
heart cycle, does the same with the left ventricle's contractility (LV.kChem) raised by
10 percent, and draws both loops into the PNG.
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import quorvan  # noqa: E402


def settled_loop(patient):
    reports = patient.run_until_settled(tol=1e-4, max_cycles=100)
    # The two signals of the loop alone, in ml and mmHg.
    trace = patient.trace(cycles=1, signals=["V.LV", "P.LV"], units="clinical")
    return reports, trace["volume.LV"], trace["pressure.LV"]


def main():
    parser = argparse.ArgumentParser(
        description="Draws the left ventricle's pressure-volume loop at rest and with its "
        "contractility (LV.kChem) raised by 10 percent, each after the patient has settled.")
    parser.add_argument("output", help="the PNG to write")
    parser.add_argument("patient", nargs="?", help="a .ptn file (default: the built-in patient)")
    arguments = parser.parse_args()
    output = arguments.output
    open_patient = ((lambda: quorvan.Patient.open(arguments.patient)) if arguments.patient
                    else quorvan.Patient)

    fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    for label, factor, colour in (("rest", 1.0, "tab:blue"), ("LV.kChem x 1.1", 1.1, "tab:red")):
        patient = open_patient()
        patient["LV.kChem"] = patient["LV.kChem"] * factor
        reports, volume, pressure = settled_loop(patient)
        sv = reports["indices"]["SV"][-1, quorvan.COMPARTMENTS.index("LV")]
        ax.plot(volume, pressure, color=colour,
                label=f"{label}: SV {sv:.0f} ml, settled after {len(reports)} cycles")
    ax.set_xlabel("LV volume [ml]")
    ax.set_ylabel("LV pressure [mmHg]")
    ax.set_title("Left ventricular pressure-volume loop")
    ax.grid(True, alpha=0.3)
    ax.legend(loc="upper right", fontsize="small")
    fig.tight_layout()
    fig.savefig(output)
    print(output)


if __name__ == "__main__":
    main()
