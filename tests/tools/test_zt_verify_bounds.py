"""zt-verify against inputs that would exhaust its memory: devices and pipes that
never end, files larger than any document, a batch line of more than a gigabyte,
and a process whose memory is capped. Each run is measured with wait4, so the
peak memory a test allows is the tool's own."""
import json
import os
import resource
import signal
import subprocess
import threading
import time
from pathlib import Path

import pytest

TOOL = os.environ["ZT_VERIFY"]
EXAMPLES = Path(os.environ["ZT_EXAMPLES_DIR"])
RECEIPT = EXAMPLES / "dice-1.receipt.json"
TRANSCRIPT = EXAMPLES / "dice-1.transcript.json"
PACKAGES = ["--gdp", EXAMPLES / "plinko-classic.tar.gz", "--gdp", EXAMPLES / "slot-3x5.tar",
            "--noop", "dice-noop"]
GIB = 1 << 30
MIB = 1 << 20
DOCUMENT_TOO_LARGE = "document exceeds 1 GiB at line 1 column 0"
PACKAGE_TOO_LARGE = "failed to load GDP package: archive io error: archive exceeds 256 MiB"
LINE_TOO_LONG = "line exceeds 1 GiB"


# The bounds are the plain build's: a sanitizer's allocator keeps freed blocks in
# quarantine and reserves shadow memory, so peaks and capped address spaces mean
# nothing there.
pytestmark = pytest.mark.skipif(bool(os.environ.get("ZT_SANITIZE")),
                                reason="memory bounds hold for builds without a sanitizer")

def measured(args, stdin=subprocess.DEVNULL, memory_limit=None, feed=None):
    """Runs the tool; its exit code, standard output and peak resident memory in
    bytes. |feed| is written to its standard input from a thread, as a producer
    would; |memory_limit| caps its address space."""
    def limit():
        if memory_limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))

    child = subprocess.Popen([TOOL, *map(str, args)], stdin=subprocess.PIPE if feed else stdin,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=limit)
    writer = threading.Thread(target=write_all, args=(child.stdin, feed)) if feed else None
    if writer:
        writer.start()
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if writer:
        writer.join()
    return child.returncode, out.decode(), usage.ru_maxrss * 1024


def write_all(pipe, chunks):
    try:
        for chunk in chunks:
            pipe.write(chunk)
        pipe.close()
    except BrokenPipeError:
        pass  # the tool stopped reading at its limit


def zeros(count):
    block = bytes(MIB)
    for _ in range(count // MIB):
        yield block


def sparse_file(path, size, before=b"", after=b""):
    """|before|, then zero bytes up to |size|, then |after|: no disk blocks needed."""
    with open(path, "wb") as file:
        file.write(before)
        file.truncate(size)
        file.seek(size)
        file.write(after)
    return path


@pytest.mark.parametrize("case", ["receipt", "transcript", "sparse receipt", "piped receipt"])
def test_documents_over_the_limit_fail_as_decoding_them_would(tmp_path, case):
    receipt, transcript, feed = RECEIPT, TRANSCRIPT, None
    if case == "receipt":
        receipt = "/dev/zero"
    elif case == "transcript":
        transcript = "/dev/zero"
    elif case == "sparse receipt":
        receipt = sparse_file(tmp_path / "big.json", GIB + 1)
    else:
        receipt, feed = "-", zeros(GIB + MIB)
    role = "transcript" if case == "transcript" else "receipt"
    for command in ["bet", "explain"] if case == "receipt" else ["bet"]:
        code, out, peak = measured([command, receipt, transcript, *PACKAGES, "--json"],
                                   feed=feed if command == "bet" else None)
        result = json.loads(out)
        assert (code, result["stage"], result["message"]) == (
            2, role, f"failed to parse {role}: {DOCUMENT_TOO_LARGE}")
        assert peak < GIB + 200 * MIB


@pytest.mark.parametrize("source", ["device", "sparse", "pipe"])
def test_packages_over_the_limit_are_refused_before_they_are_read_whole(tmp_path, source):
    package = {"device": "/dev/zero", "pipe": "-",
               "sparse": sparse_file(tmp_path / "big.tar", 257 * MIB)}[source]
    feed = zeros(300 * MIB) if source == "pipe" else None
    code, out, peak = measured(["inspect", package, "--json"], feed=feed)
    result = json.loads(out)
    assert (code, result["registers"], result["message"]) == (2, False, PACKAGE_TOO_LARGE)
    assert peak < 300 * MIB
    code, out, _ = measured(["bet", RECEIPT, TRANSCRIPT, "--gdp", "/dev/zero", "--json"])
    assert (code, json.loads(out)["message"]) == (
        2, f"package /dev/zero did not register: {PACKAGE_TOO_LARGE}")


def test_batch_line_too_long_fails_as_a_line_and_the_run_goes_on(tmp_path):
    lines = (EXAMPLES / "batch.jsonl").read_bytes().splitlines(keepends=True)
    path = sparse_file(tmp_path / "bets.jsonl", GIB + 2 * MIB, before=b"".join(lines[:3]),
                       after=b"\n" + lines[3])
    results = tmp_path / "results.jsonl"
    code, out, peak = measured(["batch", path, *PACKAGES, "--json", "--results", results])
    summary = json.loads(out)
    assert (code, summary["lines"], summary["verified"], summary["failed"]) == (3, 5, 4, 1)
    [group] = summary["failures"]
    assert group["message"].startswith(LINE_TOO_LONG) and group["first_line"] == 4
    rows = [json.loads(row) for row in results.read_text().splitlines()]
    assert [(row["line"], row["verdict"]) for row in rows] == [
        (1, "verified"), (2, "verified"), (3, "verified"), (4, "error"), (5, "verified")]
    assert peak < GIB + 200 * MIB


def test_batch_of_dev_zero_keeps_its_memory_and_reports_the_line_when_stopped():
    child = subprocess.Popen([TOOL, "batch", "/dev/zero", "--noop", "x", "--json"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:  # until it has read well past the line limit
        with open(f"/proc/{child.pid}/io") as io:
            read = int(next(line for line in io if line.startswith("rchar:")).split()[1])
        if read > GIB + 256 * MIB:
            break
        time.sleep(0.05)
    child.send_signal(signal.SIGINT)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    summary = json.loads(out)
    assert os.waitstatus_to_exitcode(status) == 130
    assert (summary["interrupted"], summary["lines"], summary["failed"]) == (True, 1, 1)
    assert summary["failures"][0]["message"].startswith(LINE_TOO_LONG)
    assert usage.ru_maxrss * 1024 < GIB + 200 * MIB


def test_running_out_of_memory_is_an_error_not_an_abort(tmp_path):
    code, out, _ = measured(["bet", "/dev/zero", TRANSCRIPT, "--json"], memory_limit=384 * MIB)
    assert (code, json.loads(out)["message"]) == (1, "cannot read /dev/zero: out of memory")
    # A document within the limit whose decoding needs more than the process may have.
    receipt = json.loads(RECEIPT.read_text())
    receipt["bet_id"] = "a" * (120 * MIB)
    (tmp_path / "huge.json").write_text(json.dumps(receipt))
    for command in ["bet", "explain"]:
        code, _, _ = measured([command, tmp_path / "huge.json", TRANSCRIPT, *PACKAGES],
                              memory_limit=256 * MIB)
        assert code == 2
    lines = (EXAMPLES / "batch.jsonl").read_bytes().splitlines(keepends=True)
    path = sparse_file(tmp_path / "bets.jsonl", GIB // 2, before=b"".join(lines[:3]))
    code, out, _ = measured(["batch", path, *PACKAGES, "--json"], memory_limit=384 * MIB)
    summary = json.loads(out)
    assert (code, summary["lines"], summary["verified"]) == (1, 3, 3)
    assert summary["message"].startswith("out of memory")
