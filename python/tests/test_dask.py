"""A study spread over a Dask cluster gives what the same study gives in-process."""

import pytest

import quorvan

distributed = pytest.importorskip("distributed")


def test_sweep_over_a_local_cluster_of_two_processes_equals_in_process():
    base = quorvan.Patient()
    base["LV.E"] = 550
    points = quorvan.grid({"Frequency": [70, 100], "R[9]": [1.0e8, 1.3e8]})
    here = quorvan.sweep(points, cycles=2, patient=base)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            futures = client.map(quorvan.run_point, points, cycles=2, patient=base)
            there = client.gather(futures)
            workers = {client.who_has(f)[f.key][0] for f in futures}
    assert len(there) == len(here) == 4
    for a, b in zip(here, there):
        assert a.same_as(b)
    assert len(workers) == 2
