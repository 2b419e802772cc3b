"""What runs on the Dask workers: registering the run's game packages once per
worker process (a worker plugin, which Dask also runs on workers that join later,
replacements of lost workers included), and verifying one range of a shard.

A range goes to the library whole: zt_core.verify_lines_summary verifies its lines
and hands back counts, the failed lines, the report rows asked for and the keys
that find repeated bets, so no Python runs for a line that verifies."""

import gzip
import hashlib
import zlib
from dataclasses import dataclass

import zt_core
from distributed.diagnostics.plugin import WorkerPlugin

PLUGIN_NAME = "zt-audit-packages"


class PackageRefused(Exception):
    """A package the library would not register, with its message."""

    def __init__(self, file: str, message: str):
        super().__init__(file, message)
        self.file = file
        self.message = message

    def __str__(self):
        return f"package {self.file} did not register: {self.message}"


class WorkerNotReady(Exception):
    """The worker cannot verify this run's bets: its registry is not the run's."""


class ShardUnreadable(Exception):
    """A shard range could not be read or decompressed on the worker: the reason."""


@dataclass(frozen=True)
class Package:
    file: str  # as given on the command line, for messages
    data: bytes

    def digest(self) -> str:
        return hashlib.sha256(self.data).hexdigest()


@dataclass(frozen=True)
class RangeJob:
    path: str  # absolute, readable on every worker
    start: int  # byte offsets; a range holds whole lines
    end: int  # None reads to the end (compressed shards are one range)
    compressed: bool


# This process's registry as far as audits are concerned: the run it was set up
# for, why that failed, and everything any run ever registered here (the library
# cannot unregister, so a worker that served another run may hold extra mappers).
_process = {"run": None, "failure": None, "registered": set(), "noop_ids": ()}


def register_run(run_id: str, packages: list, noop_ids: list, pinned: list = ()):
    """Registers the packages in order, then the no-op ids, as `zt-verify` does."""
    wanted = {("package", p.digest()) for p in packages} | {("noop", i) for i in noop_ids}
    if _process["registered"] - wanted:
        raise WorkerNotReady(
            "this worker still holds game mappers that an earlier run registered; "
            "restart the workers so every process starts with an empty registry"
        )
    for package in packages:
        try:
            zt_core.register_package(package.data, signers=pinned)
        except zt_core.ZtError as error:
            raise PackageRefused(package.file, error.message) from None
        _process["registered"].add(("package", package.digest()))
    for gdp_id in noop_ids:
        zt_core.register_noop(gdp_id)
        _process["registered"].add(("noop", gdp_id))
    _process["noop_ids"] = tuple(noop_ids)
    _process["run"] = run_id


class PackagePlugin(WorkerPlugin):
    """Carries the run's packages to every worker once and registers them there
    before the worker verifies any bet of the run."""

    name = PLUGIN_NAME

    def __init__(self, run_id: str, packages: list, noop_ids: list, pinned: list):
        self.run_id = run_id
        self.packages = packages
        self.noop_ids = noop_ids
        self.pinned = pinned

    def setup(self, worker):
        _process["run"] = None
        _process["failure"] = None
        try:
            register_run(self.run_id, self.packages, self.noop_ids, self.pinned)
        except Exception as error:
            _process["failure"] = error
            raise


# A compressed shard is inflated and verified this many bytes (and whole lines) at
# a time, so its size does not bound the worker's memory.
INFLATED_BYTES = 32 << 20


def verify_range(run_id: str, job: RangeJob, want_every_verdict: bool,
                 want_failure_rows: bool = True) -> zt_core.LinesSummary:
    """The task: the summary of every line of one range, lines numbered from 1."""
    if _process["run"] != run_id:
        raise _process["failure"] or WorkerNotReady(
            "the game packages of this run are not registered on this worker"
        )
    options = {"results_json": want_every_verdict, "failure_rows": want_failure_rows}
    try:
        if job.compressed:
            return _compressed_summary(job.path, options)
        return zt_core.verify_lines_summary(_range_bytes(job), 1, **options)
    except (OSError, EOFError, zlib.error) as error:
        raise ShardUnreadable(_reason(error)) from None


# The bytes of the last range read, kept for the next: a fresh buffer per range
# would cost the kernel a page fault for every 4 KiB of it.
_range_buffer = bytearray()


def _range_bytes(job: RangeJob) -> memoryview:
    global _range_buffer
    size = job.end - job.start
    if len(_range_buffer) < size:
        _range_buffer = bytearray(size)
    view = memoryview(_range_buffer)[:size]
    with open(job.path, "rb", buffering=0) as shard:
        shard.seek(job.start)
        done = 0
        while done < size:
            read = shard.readinto(view[done:])
            if not read:
                raise ShardUnreadable("the file is shorter than when the run began")
            done += read
    return view


def _compressed_summary(path: str, options: dict) -> zt_core.LinesSummary:
    parts = []
    lines = 0
    with gzip.open(path, "rb") as shard:
        rest = b""
        while True:
            block = shard.read(INFLATED_BYTES)
            data = rest + block
            cut = data.rfind(b"\n") + 1 if block else len(data)
            if cut == 0 and block:
                rest = data  # a line longer than a block: read on
                continue
            if cut:
                part = zt_core.verify_lines_summary(data[:cut], lines + 1, **options)
                parts.append(part)
                lines += part.lines
            rest = data[cut:]
            if not block:
                break
    return _joined(parts)


def _joined(parts: list) -> zt_core.LinesSummary:
    """The summaries of consecutive parts of one range as one."""
    if len(parts) == 1:
        return parts[0]
    counts = ("lines", "bets", "verified", "failed", "unregistered", "unchecked_outcomes")
    texts = ("failure_rows", "results", "repeat_keys")
    return zt_core.LinesSummary(
        *(sum(getattr(p, key) for p in parts) for key in counts),
        failures=[failure for p in parts for failure in p.failures],
        **{key: b"".join(getattr(p, key) for p in parts) for key in texts})


def _reason(error) -> str:
    return error.strerror if isinstance(error, OSError) and error.strerror else str(error)
