"""Patients: files, personal data, parameters and the refusals of bad ones."""

import datetime
import pickle
import struct
import threading

import numpy as np
import pytest

import quorvan

PERSONAL = {
    "first_name": "Jürgen",
    "last_name": "Łukasz".replace("Ł", "L"),
    "patient_id": "A-1077",
    "age": "54",
    "insurance_company": "Mutual",
    "address_line1": "Hauptstraße 1",
    "address_line2": "",
    "address_line3": "Wien",
    "comments": "after surgery\r\nsecond line",
}


def test_save_and_reopen_round_trip(tmp_path):
    patient = quorvan.Patient()
    for name, value in PERSONAL.items():
        setattr(patient, name, value)
    when = datetime.datetime(2024, 3, 5, 12, 30, tzinfo=datetime.timezone.utc)
    patient.date_of_investigation = when
    patient["Frequency"] = 66
    patient["LV.kChem"] = 1.9e8
    patient["Activate[1]"] = 1
    patient.run(2)
    path = tmp_path / "patient.ptn"
    patient.save(path)

    again = quorvan.Patient.open(path)
    for name, value in PERSONAL.items():
        assert getattr(again, name) == value, name
    assert again.date_of_investigation == when
    assert again["Frequency"] == 66.0
    assert again["LV.kChem"] == 1.9e8
    assert again["Activate[1]"] == 1 and isinstance(again["Activate[1]"], int)
    # Saved after the run: the reopened patient runs on from its end as the patient
    # itself does (the file keeps no clock: its cycles start at 0 s).
    on, reopened = patient.run(1), again.run(1)
    for field in ("P", "V", "indices", "end", "steps"):
        assert on[field].tobytes() == reopened[field].tobytes(), field
    copy = pickle.loads(pickle.dumps(again))
    assert copy.to_bytes() == again.to_bytes()


def test_saving_twice_gives_the_same_file_and_a_failed_save_keeps_the_old(tmp_path):
    patient = quorvan.Patient()
    path = tmp_path / "p.ptn"
    patient.save(path)
    first = path.read_bytes()
    patient.save(path)
    assert path.read_bytes() == first == patient.to_bytes()
    patient["Frequency"] = 80
    with pytest.raises(OSError, match="cannot save"):
        patient.save(tmp_path / "missing" / "p.ptn")
    with pytest.raises(OSError):
        patient.save(tmp_path)  # a folder
    assert path.read_bytes() == first
    assert sorted(p.name for p in tmp_path.iterdir()) == ["p.ptn"]


def test_files_that_are_not_patients_are_refused(tmp_path):
    junk = tmp_path / "junk.ptn"
    junk.write_bytes(b"\x03" + b"3.0" + b"\x00" * 40)
    with pytest.raises(OSError, match="junk.ptn"):
        quorvan.Patient.open(junk)
    with pytest.raises(OSError, match="missing.ptn"):
        quorvan.Patient.open(tmp_path / "missing.ptn")
    with pytest.raises(ValueError, match="not a readable patient file"):
        quorvan.Patient.from_bytes(b"nothing")


@pytest.mark.parametrize(
    "name,message",
    [
        ("Foo", 'unknown parameter "Foo"'),
        ("R[99]", "index out of range"),
        ("R", "needs an index"),
        ("Frequency[0]", "takes no index"),
        ("XX.kChem", 'unknown chamber "XX"'),
        ("LV.nope", 'unknown chamber parameter "LV.nope"'),
        ("", "unknown parameter"),
    ],
)
def test_unknown_names_raise_key_error(name, message):
    patient = quorvan.Patient()
    with pytest.raises(KeyError, match=message):
        patient[name]
    with pytest.raises(KeyError, match=message):
        patient[name] = 1.0


@pytest.mark.parametrize(
    "name,value,message",
    [
        ("Frequency", float("nan"), "must be a finite number"),
        ("LV.E", float("inf"), "must be a finite number"),
        ("Activate[0]", 0.5, "takes a whole number"),
        ("Activate[0]", 2.0**40, "takes a whole number"),
        # Values no parameter of their kind can hold, in the words of quorvan-sim --set.
        ("R[9]", 0.0, r"^R\[9\] = 0 is not allowed: it must be above 0$"),
        ("C[4]", -1e-9, r"C\[4\] = -1e-09 is not allowed: it must be above 0$"),
        ("Incompetence[3]", 1.5, "it must be 0 to 1$"),
        ("Activate[1]", 2, "it must be 0 or 1$"),
        ("DialysisPeriod", 0.0, "it must be above 0$"),
        ("Frequency", 0.0, "it must be at least 0.001 1/min$"),
        ("LV.r", -0.02, "it must be above 0$"),
        ("VU[5]", 0.0, "it must be above 0$"),
    ],
)
def test_bad_values_raise_value_error_and_change_nothing(name, value, message):
    patient = quorvan.Patient()
    before = patient[name]
    with pytest.raises(ValueError, match=message):
        patient[name] = value
    assert patient[name] == before


def test_other_refusals():
    patient = quorvan.Patient()
    with pytest.raises(TypeError):
        patient["Frequency"] = "fast"
    with pytest.raises(ValueError, match="cycles must be 0 to 1000000"):
        patient.run(-1)
    with pytest.raises(ValueError, match="every must be at least 1"):
        patient.trace(1, every=0)
    with pytest.raises(ValueError, match="tol must be a positive"):
        patient.run_until_settled(tol=0)
    with pytest.raises(ValueError, match="Latin-1"):
        patient.last_name = "Euro €"
    with pytest.raises(ValueError, match="1901 to 2038"):
        patient.date_of_investigation = datetime.datetime(2100, 1, 1, tzinfo=datetime.timezone.utc)
    # A heart rate that never ends a cycle can come only from a file: it opens, with a
    # warning naming it, and does not run.
    data = quorvan.Patient().to_bytes()
    rate = struct.pack("<d", 75.0)
    assert data.count(rate) == 1
    with pytest.warns(RuntimeWarning, match=r"holds a value its parameter cannot hold.*"
                                            r"Frequency = 0 \(must be at least 0.001\)"):
        patient = quorvan.Patient.from_bytes(data.replace(rate, struct.pack("<d", 0.0)))
    with pytest.raises(ValueError, match="heart rate"):
        patient.run(1)
    with pytest.raises(ValueError, match="heart rate"):
        patient.trace(1)
    assert patient.cycles_run == 0
    patient["Frequency"] = 75
    assert len(patient.run(1)) == 1


def test_a_patient_takes_one_call_at_a_time():
    patient = quorvan.Patient()
    running = threading.Thread(target=patient.run, args=(8,))
    running.start()
    refused = None
    while running.is_alive() and refused is None:
        try:
            patient["Frequency"]
        except RuntimeError as e:
            refused = e
    running.join()
    assert refused is not None and "one call at a time" in str(refused)
    assert patient.cycles_run == 8


@pytest.mark.parametrize(
    "change,error,message",
    [
        (lambda p: p.__setitem__("Frequency", "60"), TypeError,
         "patient[\"Frequency\"] takes a number (int or float), not str '60'"),
        (lambda p: p.__setitem__("LV.E", b"5"), TypeError,
         "patient[\"LV.E\"] takes a number (int or float), not bytes b'5'"),
        (lambda p: p.__setitem__("R[9]", None), TypeError,
         "patient[\"R[9]\"] takes a number (int or float), not NoneType None"),
        (lambda p: setattr(p, "age", 45), TypeError,
         "age is text, as the patient file keeps it: give a str, not int 45"),
        (lambda p: setattr(p, "first_name", None), TypeError,
         "first_name is text, as the patient file keeps it: give a str, not NoneType None"),
        (lambda p: p.__setitem__("LV.kchem", 1e8), KeyError,
         'unknown chamber parameter "LV.kchem" (did you mean "LV.kChem"?); '),
        (lambda p: p["Frequncy"], KeyError,
         'unknown parameter "Frequncy" (did you mean "Frequency"?); '),
        (lambda p: p["frequency"], KeyError,
         'unknown parameter "frequency" (did you mean "Frequency"?); '),
        (lambda p: p["activate[1]"], KeyError,
         'unknown parameter "activate[1]" (did you mean "Activate[1]"?); '),
        (lambda p: p["Nothing like it"], KeyError, 'unknown parameter "Nothing like it"; '),
        (lambda p: p["R[99]"], KeyError, '"R[99]": index out of range; R has indices 0 to 22'),
    ],
)
def test_errors_name_the_parameter_and_what_it_takes(change, error, message):
    patient = quorvan.Patient()
    before = patient.to_bytes()
    with pytest.raises(error) as raised:
        change(patient)
    text = raised.value.args[0]
    assert text.startswith(message), text
    assert patient.to_bytes() == before


@pytest.mark.parametrize("value,stored", [
    (60, 60.0), (72.5, 72.5), (True, 1.0), (np.float32(70.5), 70.5), (np.int64(80), 80.0),
])
def test_numbers_of_every_kind_are_taken(value, stored):
    patient = quorvan.Patient()
    patient["Frequency"] = value
    assert patient["Frequency"] == stored


@pytest.mark.parametrize(
    "edits,cycle,cause",
    [
        # An aorta too stiff for the 30 us step: not finite in the second cycle (with sealed
        # valves it lasts through the first).
        ({"C[4]": 5e-10}, 2, "the step of 3e-05 s is too long for the stiffest part of the model,"
                             " the Aorta"),
        # A pump speed no head stops: its inlet runs away.
        ({"Activate[0]": 1, "Speed": 2700}, 11, "the rotary pump at 2700 rot/min has no stable "
                                                "operating point"),
    ],
)
def test_a_run_that_stops_being_finite_is_warned_before_and_says_why(edits, cycle, cause):
    patient = quorvan.Patient()
    for name, value in edits.items():
        patient[name] = value
    with pytest.warns(UserWarning) as caught:
        patient.run(cycle + 1)
    said = [str(w.message) for w in caught]
    assert any(text.startswith("before the run: " + cause) for text in said), said
    stop = [text for text in said if "ended with values that are not finite" in text]
    assert len(stop) == 1 and stop[0].startswith(f"cycle {cycle} ended"), said
    assert cause in stop[0]
    assert patient.last_run.first_nonfinite_cycle == cycle
    assert patient.last_run.nonfinite_cause.startswith(cause)
