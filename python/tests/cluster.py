"""A Dask cluster of real processes on this machine, for the tests: a
scheduler and workers started with `python -m dask` on 127.0.0.1, their
ports chosen free by the system (the scheduler writes its address to a
file), and every one stopped by its process id."""

import ctypes
import json
import os
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1


def _die_with_the_test():
    """In the child, before it runs: killed if the test's own process dies
    before it could stop the child (the test stops each one itself)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class LocalProcesses:
    def __init__(self, folder, environment):
        self.folder = folder
        self.environment = environment
        self.processes = {}  # name: Popen
        self.scheduler_file = os.path.join(folder, "scheduler.json")
        self.address = None

    def start_scheduler(self, bound):
        self._start("scheduler", ["scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                  "--scheduler-file", self.scheduler_file])
        deadline = time.monotonic() + bound
        while self.address is None:
            if self.processes["scheduler"].poll() is not None:
                raise RuntimeError("the scheduler ended:\n" + self.log("scheduler"))
            if time.monotonic() > deadline:
                raise TimeoutError("no scheduler address:\n" + self.log("scheduler"))
            try:
                with open(self.scheduler_file, encoding="utf-8") as f:
                    self.address = json.load(f)["address"]
            except (FileNotFoundError, json.JSONDecodeError, KeyError):
                time.sleep(0.05)

    def start_worker(self, name):
        """A worker of one thread in this process itself (no nanny to start
        it again), so that its process id is the one to kill."""
        self._start(name, ["worker", "--scheduler-file", self.scheduler_file, "--host", "127.0.0.1", "--no-nanny",
                           "--nthreads", "1", "--no-dashboard", "--name", name, "--death-timeout", "60",
                           "--local-directory", os.path.join(self.folder, name)])

    def pid(self, name):
        return self.processes[name].pid

    def kill(self, name):
        """SIGKILL at once, if it still runs."""
        process = self.processes[name]
        if process.poll() is None:
            os.kill(process.pid, signal.SIGKILL)
        process.wait()

    def stop(self):
        """Every process started, asked to end, and killed if it does not
        within ten seconds."""
        for process in self.processes.values():
            if process.poll() is None:
                os.kill(process.pid, signal.SIGTERM)
        for name, process in self.processes.items():
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                self.kill(name)

    def log(self, name):
        with open(os.path.join(self.folder, f"{name}.log"), encoding="utf-8", errors="replace") as f:
            return f.read()[-4000:]

    def _start(self, name, arguments):
        with open(os.path.join(self.folder, f"{name}.log"), "wb") as log:
            self.processes[name] = subprocess.Popen([sys.executable, "-m", "dask", *arguments],
                                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                                    env=self.environment, preexec_fn=_die_with_the_test)
