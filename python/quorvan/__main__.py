"""``python -m quorvan ARGS``: the batch runner quorvan-sim that came with the package,
with the same options, output and exit status (``python -m quorvan --help``); the
scenarios are the package's own unless $QUORVAN_SCENARIOS names another library."""

import os
import sys


def main() -> None:
    here = os.path.dirname(os.path.abspath(__file__))
    program = os.path.join(here, "quorvan-sim")
    if not os.access(program, os.X_OK):
        sys.exit(f"python -m quorvan: the batch runner is missing from the package ({program})")
    environment = dict(os.environ)
    if not environment.get("QUORVAN_SCENARIOS"):
        environment["QUORVAN_SCENARIOS"] = os.path.join(here, "scenarios")
    sys.stdout.flush()
    sys.stderr.flush()
    # The runner takes over the process: its signals, output and exit status are the
    # command's own.
    os.execve(program, [program, *sys.argv[1:]], environment)


if __name__ == "__main__":
    main()
