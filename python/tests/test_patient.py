"""Patients: files, personal data, parameters and the refusals of bad ones."""

import datetime
import pickle
import threading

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
    patient["Frequency"] = 0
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
