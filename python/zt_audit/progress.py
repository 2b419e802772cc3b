"""The progress line zt_audit draws on standard error when it is a terminal: what
the run is doing while the cluster starts, then tasks, bets, failures and the rate.
The line has a fixed layout, is cut to the terminal's width so it never wraps, and
is redrawn at most ten times a second."""

import os
import sys
import time

REDRAW_SECONDS = 0.1


class ProgressLine:
    def __init__(self, enabled: bool, stream=None):
        self.stream = stream or sys.stderr
        self.enabled = enabled
        self.drawn = False
        self.last_draw = 0.0
        self.started = time.monotonic()

    def status(self, text: str):
        """A phase of the run, such as starting the workers; always drawn."""
        self._draw(text)

    def counts(self, tasks_done: int, tasks: int, bets: int, failed: int):
        """The run so far, at most ten times a second."""
        now = time.monotonic()
        if self.drawn and now - self.last_draw < REDRAW_SECONDS and tasks_done < tasks:
            return
        seconds = now - self.started
        rate = f"{bets / seconds:.0f} bets/s" if seconds >= REDRAW_SECONDS else "- bets/s"
        percent = 100 * tasks_done // tasks if tasks else 100
        self._draw(f"{percent:3d}%  {tasks_done} of {tasks} tasks, {bets} bets, {failed} failed, "
                   f"{rate}, {seconds:.0f}s")

    def clear(self):
        if self.enabled and self.drawn:
            self.stream.write("\r\x1b[K")
            self.stream.flush()
            self.drawn = False

    def _draw(self, text: str):
        if not self.enabled:
            return
        try:
            columns = os.get_terminal_size(self.stream.fileno()).columns
        except (OSError, ValueError):
            columns = 0
        width = (columns or 80) - 1  # a terminal that does not know its width has 0
        self.stream.write("\r" + text[:width] + "\x1b[K")
        self.stream.flush()
        self.drawn = True
        self.last_draw = time.monotonic()
