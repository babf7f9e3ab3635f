"""A worker plugin for the test of a worker lost in the middle of a job:
on the worker of the given name, when the first of translate_files'
block tasks starts, it writes which task it is and its own process id to
a file, then stops its process (SIGSTOP), so that the worker holds the
task, started and not done, until the test kills it."""

import json
import os
import signal

from distributed.diagnostics.plugin import WorkerPlugin


class StopAtFirstBlock(WorkerPlugin):
    def __init__(self, worker_name, report):
        self.worker_name = worker_name
        self.report = report
        self.armed = False

    def setup(self, worker):
        self.armed = worker.name == self.worker_name

    def transition(self, key, start, finish, **kwargs):
        if self.armed and finish == "executing" and str(key).startswith("wendle-part-"):
            self.armed = False
            written = self.report + ".tmp"
            with open(written, "w", encoding="utf-8") as f:
                json.dump({"key": str(key), "pid": os.getpid()}, f)
            os.replace(written, self.report)
            os.kill(os.getpid(), signal.SIGSTOP)
