"""What a process under test is doing, as /proc shows it: the tests' way
to wait until it has done all it can, without depending on timing."""

import os
import platform
import time
import unittest

# System call numbers, as /proc/<pid>/syscall gives them.
SYSTEM_CALLS = {
    "x86_64": {"read": 0, "write": 1, "poll": 7, "ppoll": 271},
    "aarch64": {"read": 63, "write": 64, "ppoll": 73},
}.get(platform.machine())


def thread_states(process):
    """(state, system call fields) of each thread of the process, from
    /proc; a thread that ends while it is looked at is left out."""
    states = []
    for thread in os.listdir(f"/proc/{process.pid}/task"):
        try:
            with open(f"/proc/{process.pid}/task/{thread}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(f"/proc/{process.pid}/task/{thread}/syscall") as f:
                states.append((state, f.read().split()))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return states


def wait_until_blocked_in(process, calls, first_argument=None, patience=60.0):
    """Returns once a thread of the process sleeps in one of the system
    calls named (with that first argument, if one is given): it has done
    all it can with its stream until something outside it changes. A
    process merely asleep, as while it starts, is not enough. On a stream
    rewritten on threads, the one that waits for input is not the main
    thread. Only a process that hangs waits `patience` seconds."""
    if SYSTEM_CALLS is None:
        raise unittest.SkipTest(f"system call numbers on {platform.machine()} are not known here")
    numbers = {str(SYSTEM_CALLS[call]) for call in calls if call in SYSTEM_CALLS}
    deadline = time.monotonic() + patience
    while True:
        with open(f"/proc/{process.pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        if state in ("Z", "X"):
            raise AssertionError("the process ended instead of waiting")
        if any(thread_state == "S" and len(fields) > 1 and fields[0] in numbers
               and (first_argument is None or int(fields[1], 16) == first_argument)
               for thread_state, fields in thread_states(process)):
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"the process never waited in {', '.join(calls)} (state {state})")
        time.sleep(0.001)
