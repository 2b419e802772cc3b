"""zt-verify's outputs: a write that fails (a full disk, here /dev/full) ends the run
with exit 1 and its reason, batch still gives its counts; an output that is the
same file as an input or as another output is refused before anything is
written; a reader that quits (a closed pipe) ends the run quietly."""
import json
import os
import signal
import socket
import subprocess

import pytest

from test_zt_verify import EXAMPLES, OPTIONS, SLOT, TOOL, documents

FULL = "cannot write standard output: No space left on device"
EXAMPLE_COUNTS = {"total": 12, "verified": 5, "failed": 7}


def run_to(stdout, *args, stdin=None, ignore_sigpipe=False):
    """Runs the tool with its standard output on |stdout| (a file object or
    descriptor); its exit code (negative for a signal), standard output when
    piped, and standard error."""
    done = subprocess.run(
        [TOOL, *map(str, args)], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
        timeout=300,
        preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore_sigpipe
        else None)
    return done.returncode, (done.stdout or b"").decode(), done.stderr.decode()


def batch_of(tmp_path, copies):
    """The example batch repeated |copies| times, so reports outgrow any buffer."""
    path = tmp_path / "mine.jsonl"
    path.write_bytes((EXAMPLES / "batch.jsonl").read_bytes() * copies)
    return path


COMMANDS = {
    "bet": ["bet", *documents("plinko-1"), *OPTIONS],
    "explain": ["explain", *documents("plinko-wrong-outcome"), *OPTIONS],
    "inspect": ["inspect", SLOT],
    "help": ["batch", "--help"],
}


@pytest.mark.parametrize("json_flag", [[], ["--json"]], ids=["text", "json"])
@pytest.mark.parametrize("command", COMMANDS)
def test_a_full_standard_output_ends_each_command_with_exit_1_and_the_reason(command,
                                                                             json_flag):
    with open("/dev/full", "wb") as full:
        code, _, err = run_to(full, *COMMANDS[command], *json_flag)
    assert (code, err) == (1, f"zt-verify: {FULL}\n")


@pytest.mark.parametrize("report", [[], ["--results", "-"], ["--failures", "-"]],
                         ids=["summary", "results", "failures"])
def test_batch_on_a_full_standard_output_gives_its_summary_on_standard_error(tmp_path, report):
    batch = batch_of(tmp_path, 1)
    with open("/dev/full", "wb") as full:
        code, _, err = run_to(full, "batch", batch, *OPTIONS, *report)
    assert code == 1
    assert err.startswith("ERROR  an output could not be written in full; the counts cover "
                          "the 12 bets read\n")
    assert f"  message  {FULL}\n" in err
    assert "  12 bets, 5 verified, 7 failed (1 bet of a game without a package)\n" in err
    with open("/dev/full", "wb") as full:
        code, _, err = run_to(full, "batch", batch, *OPTIONS, *report, "--json")
    summary = json.loads(err)
    assert (code, summary["exit_code"], summary["message"]) == (1, 1, FULL)
    assert {key: summary[key] for key in EXAMPLE_COUNTS} == EXAMPLE_COUNTS


@pytest.mark.parametrize("option", ["--results", "--failures"])
def test_batch_report_on_a_full_disk_fails_with_the_reason_and_complete_counts(tmp_path,
                                                                               option):
    # 50 copies make reports of more than 64 KiB, so writes fail in mid-run too.
    batch = batch_of(tmp_path, 50)
    code, out, _ = run_to(subprocess.PIPE, "batch", batch, *OPTIONS, option, "/dev/full",
                          "--json")
    summary = json.loads(out)
    assert (code, summary["exit_code"]) == (1, 1)
    assert summary["message"] == "cannot write /dev/full: No space left on device"
    assert (summary["total"], summary["verified"], summary["failed"]) == (600, 250, 350)
    code, out, _ = run_to(subprocess.PIPE, "batch", batch, *OPTIONS, option, "/dev/full")
    assert code == 1
    assert "  message  cannot write /dev/full: No space left on device\n" in out
    assert "  600 bets, 250 verified, 350 failed" in out
    assert "written to" not in out


def test_batch_refuses_outputs_that_are_its_input_or_each_other(tmp_path):
    batch = batch_of(tmp_path, 1)
    original = batch.read_bytes()
    (tmp_path / "link.jsonl").symlink_to(batch.name)
    os.link(batch, tmp_path / "hard.jsonl")
    package = tmp_path / "slot.tar"
    package.write_bytes(SLOT.read_bytes())
    kept = tmp_path / "kept.txt"
    kept.write_bytes(b"kept\n")
    new = tmp_path / "new.txt"
    (tmp_path / "sub").mkdir()
    other_name = tmp_path / "sub" / ".." / "new.txt"
    same_as_input = "the input {0}: writing there would destroy the input; choose another file"
    mixed = "are the same file: their lines would mix; choose a file for each"
    cases = [
        (["--results", batch], f"--results {batch} is the same file as " + same_as_input),
        (["--failures", batch], f"--failures {batch} is the same file as " + same_as_input),
        (["--results", tmp_path / "link.jsonl"],
         f"--results {tmp_path / 'link.jsonl'} is the same file as " + same_as_input),
        (["--results", tmp_path / "hard.jsonl"],
         f"--results {tmp_path / 'hard.jsonl'} is the same file as " + same_as_input),
        (["--failures", kept, "--results", kept],
         f"--failures {kept} and --results {kept} " + mixed),
        # A file that does not exist yet is one file under both names, and is not
        # left behind.
        (["--failures", other_name, "--results", new],
         f"--failures {other_name} and --results {new} " + mixed),
        (["--results", package, "--gdp", package],
         f"--results {package} is the same file as the package {package}: writing there "
         "would destroy the input; choose another file"),
    ]
    for report, message in cases:
        code, out, _ = run_to(subprocess.PIPE, "batch", batch, *OPTIONS, *report, "--json",
                              stdin=subprocess.DEVNULL)
        summary = json.loads(out)
        assert (code, summary["exit_code"], summary["message"]) == (1, 1, message.format(batch))
        assert summary["total"] is None
        assert batch.read_bytes() == original and kept.read_bytes() == b"kept\n"
        assert package.read_bytes() == SLOT.read_bytes()
        assert not new.exists()


def test_batch_refuses_a_standard_output_or_input_that_is_one_of_its_files(tmp_path):
    batch = batch_of(tmp_path, 1)
    original = batch.read_bytes()
    with open(batch, "ab") as appended:
        code, out, err = run_to(appended, "batch", batch, *OPTIONS)
    assert (code, out) == (1, "")
    assert (f"  message  standard output is the same file as the input {batch}: writing there "
            "would destroy the input; choose another file\n") in err
    results = tmp_path / "results.jsonl"
    with open(results, "wb") as stdout:
        code, _, err = run_to(stdout, "batch", batch, *OPTIONS, "--results", results)
    assert code == 1 and f"--results {results} and standard output are the same file" in err
    with open(batch, "rb") as stdin:
        code, out, _ = run_to(subprocess.PIPE, "batch", "-", *OPTIONS, "--results", batch,
                              stdin=stdin)
    assert code == 1
    assert f"--results {batch} is the same file as standard input" in out
    assert batch.read_bytes() == original


def test_devices_and_sockets_are_never_the_same_file(tmp_path):
    # /dev/null under both options destroys nothing; nor does one socket as standard
    # input and output, as a terminal would be.
    batch = batch_of(tmp_path, 1)
    code, out, _ = run_to(subprocess.PIPE, "batch", batch, *OPTIONS, "--failures", "/dev/null",
                          "--results", "/dev/null")
    assert code == 3 and out.startswith("FAILED  7 of 12 bets failed\n")
    ours, theirs = socket.socketpair()
    with ours:
        ours.sendall(batch.read_bytes())
        ours.shutdown(socket.SHUT_WR)
        with theirs:
            child = subprocess.Popen([TOOL, "batch", "-", *map(str, OPTIONS), "--results", "-"],
                                     stdin=theirs, stdout=theirs, stderr=subprocess.DEVNULL)
        out = b"".join(iter(lambda: ours.recv(1 << 16), b"")).decode()
    assert child.wait(timeout=300) == 3
    lines = out.splitlines()
    assert [json.loads(line)["line"] for line in lines[:12]] == list(range(1, 13))
    assert lines[12] == "FAILED  7 of 12 bets failed"


@pytest.mark.parametrize("ignore_sigpipe", [False, True], ids=["sigpipe", "sigpipe_ignored"])
@pytest.mark.parametrize("command", ["bet", "explain", "inspect", "batch"])
def test_a_reader_that_quit_ends_the_run_quietly(tmp_path, command, ignore_sigpipe):
    args = {"batch": ["batch", batch_of(tmp_path, 50), *OPTIONS, "--results", "-"],
            **COMMANDS}[command]
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        code, _, err = run_to(write_end, *args, ignore_sigpipe=ignore_sigpipe)
    finally:
        os.close(write_end)
    assert (code, err) == (-signal.SIGPIPE, "")
