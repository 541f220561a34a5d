"""Sends SIGKILL to a recording runner just as it appends: on the Nth change of one value
file's size (an append lengthens the file first, then writes the cycle), so that the
runner dies inside the append far more often than at a random moment.

usage: kill_inside_append.py FILE PID N
"""

import os
import signal
import sys
import time


def main(path, pid, changes):
    last = None
    seen = 0
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            size = os.stat(path).st_size
        except FileNotFoundError:
            size = None
        if size != last:
            if last is not None:
                seen += 1
            last = size
            if seen >= changes:
                break
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
