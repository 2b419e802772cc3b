"""The zt_core package: its results and exceptions agree with the library's codes
and messages on every fixture, it shares the registry with zt_bindings_python,
it is typed, and each thread gets its own failures."""

import json
import pathlib
import subprocess
import sys
import threading

import pytest

import zt_bindings_python
import zt_core

ZT_ERRORS = (zt_core.ArgumentError, zt_core.DecodeError, zt_core.CheckFailed,
             zt_core.GameNotRegistered, zt_core.PackageRefused, zt_core.SignerRefused)


@pytest.fixture(scope="module")
def registered(bets, packages, fixtures_dir):
    """The bets whose games are as the fixtures mean them: every package that
    registers, and every no-op game, registered; games of no package left out."""
    package_games = set()
    for package in packages:
        if package["expected"] == "ok":
            zt_core.register_package((fixtures_dir / package["file"]).read_bytes())
            package_games.add(package["gdp_id"])
    for bet in bets:
        if bet.mapper_kind == "noop":
            zt_core.register_noop(bet.gdp_id)
    return [bet for bet in bets
            if bet.mapper_kind in ("noop", "none") or bet.gdp_id in package_games]


def usable(bets):
    """The bets whose texts can reach the library as C strings."""
    return [bet for bet in bets if "\0" not in bet.receipt + bet.transcript]


def library_message(bet):
    """What zt_bindings_python raises for the bet, without its "ffi: " prefix."""
    try:
        zt_bindings_python.verify_bet(bet.receipt, bet.transcript)
    except ValueError as error:
        return str(error).removeprefix("ffi: ")
    return None


def test_verify_raises_the_exception_of_the_library_code_with_its_message(registered):
    for bet in usable(registered):
        expected = library_message(bet)
        if expected is None:
            assert zt_core.verify(bet.receipt, bet.transcript) is None, bet.name
            continue
        with pytest.raises(zt_core.ZtError) as caught:
            zt_core.verify(bet.receipt, bet.transcript)
        error = caught.value
        assert (error.message, str(error)) == (expected, expected), bet.name
        explanation = zt_core.explain(bet.receipt, bet.transcript)
        if error.code == 2:
            assert type(error) is zt_core.DecodeError, bet.name
            assert error.stage == explanation.stage, bet.name
        elif expected.startswith("deterministic mapping verification not yet implemented"):
            assert type(error) is zt_core.GameNotRegistered, bet.name
            assert (error.code, error.check, error.gdp_id) == (3, zt_core.Check.MAPPER,
                                                               explanation.gdp_id)
        else:
            assert type(error) is zt_core.CheckFailed, bet.name
            assert error.code == 3
            assert error.check == explanation.failed_check, bet.name
            assert explanation.checks[error.check].status == "failed", bet.name


def test_explain_lists_every_check_in_order_with_typed_values(registered):
    honest = next(bet for bet in registered if bet.code == 0 and bet.mapper_kind == "plinko")
    explanation = zt_core.explain(honest.receipt, honest.transcript.encode())
    assert (explanation.verdict, explanation.code, explanation.failed_check) == ("verified", 0, None)
    assert [check.check for check in explanation.checks] == list(zt_core.Check)
    assert all(check.status == "passed" for check in explanation.checks)
    assert explanation.outcome_checked is True
    # bet_id is compared between the documents, but no commitment covers it.
    assert explanation.not_checked == ["payout", "aux", "operator_sig", "root_index", "bet_id"]
    assert explanation.json["checks"][2]["name"] == zt_core.Check.BET_LEAF.key

    noop = next(bet for bet in registered if bet.code == 0 and bet.mapper_kind == "noop")
    unchecked = zt_core.explain(noop.receipt, noop.transcript)
    assert unchecked.outcome_checked is False
    assert unchecked.checks[zt_core.Check.OUTCOME].status == "not_checked"


def test_text_the_library_cannot_take_raises_argument_error():
    for receipt, transcript in [("{}\0", "{}"), (b"\xff", "{}"), ("{}", b"{\"a\":\"\xc3\x28\"}")]:
        with pytest.raises(zt_core.ArgumentError) as caught:
            zt_core.verify(receipt, transcript)
        assert caught.value.code == 1
    with pytest.raises(TypeError):
        zt_core.verify(1, "{}")
    with pytest.raises(zt_core.ArgumentError):
        zt_core.register_noop("a\0b")


@pytest.fixture(scope="module")
def signed(fixtures_dir):
    data = (fixtures_dir / "packages/signed.tar").read_bytes()
    return data, zt_core.inspect_package(data).signer_ed25519


def test_register_package_accepts_only_a_pinned_signer(signed, fixtures_dir):
    data, key = signed
    unsigned = (fixtures_dir / "packages/hash-lower-case.tar").read_bytes()
    other = "ab" * 32
    cases = [
        (data, [key.upper()], None, None),
        (data, [other, key], None, None),
        (unsigned, [], None, None),
        (data, [other], zt_core.SignerRefused,
         f"package is signed by {key}, which is not a pinned signer"),
        (unsigned, (other,), zt_core.SignerRefused,
         "package is unsigned, but a pinned signer is required"),
        (data, ["xyz"], zt_core.ArgumentError,
         "signer key 0 is not an Ed25519 public key of 64 hexadecimal digits"),
        (b"", [], zt_core.ArgumentError, "package pointer is null or length is zero"),
        ((fixtures_dir / "packages/sig-by-stranger.tar").read_bytes(), [], zt_core.PackageRefused,
         "failed to load GDP package: signature verification failed"),
    ]
    for package, signers, raised, message in cases:
        if raised is None:
            assert zt_core.register_package(package, signers=signers) is None
            continue
        with pytest.raises(raised) as caught:
            zt_core.register_package(package, signers=signers)
        assert caught.value.message == message
        assert isinstance(caught.value, zt_core.ZtError)
    assert issubclass(zt_core.SignerRefused, zt_core.PackageRefused)
    with pytest.raises(TypeError):
        zt_core.register_package(data, signers=key)
    with pytest.raises(TypeError):
        zt_core.register_package(bytearray(data))


def test_inspect_package_reports_what_the_archive_claims(signed):
    data, key = signed
    pinned = zt_core.inspect_package(data, signers=[key])
    assert (pinned.code, pinned.registers, pinned.signer_pinned, pinned.id) == (0, True, True,
                                                                               "loader-signed")
    refused = zt_core.inspect_package(data, ["00" * 32])
    assert (refused.code, refused.signer_pinned) == (5, False)
    assert refused.message.startswith("package is signed by ")
    broken = zt_core.inspect_package(b"not an archive")
    assert (broken.code, broken.registers, broken.id) == (2, False, None)
    assert broken.registration_error.startswith("failed to load GDP package: ")
    assert pinned.json["artifact"] is None or set(pinned.json["artifact"]) == {
        "name", "kind", "size", "sha256"}


def test_registrations_are_shared_with_zt_bindings_python(registered):
    noop = next(bet for bet in registered if bet.code == 0 and bet.mapper_kind == "noop")
    zt_core.register_noop("shared-game-of-this-test")
    receipt = json.loads(noop.receipt)
    assert receipt["commitment"]["gdp_id"] != "shared-game-of-this-test"
    # The same bet as before, its game registered through one module, verified by the other.
    zt_core.register_noop(receipt["commitment"]["gdp_id"])
    assert zt_bindings_python.verify_bet(noop.receipt, noop.transcript) is None


def test_verify_lines_gives_each_line_the_verdict_of_verify(registered):
    bets = [bet for bet in usable(registered) if "\n" not in bet.receipt + bet.transcript][:60]
    lines = [json.dumps({"receipt": bet.receipt, "transcript": bet.transcript, "name": bet.name})
             for bet in bets]
    data = ("\n".join(lines[:3]) + "\n  \n" + "\n".join(lines[3:])).encode()
    results = zt_core.verify_lines(data, 10, results_json=True, failure_rows=True)
    assert [result.line for result in results] == list(range(10, 10 + len(bets) + 1))
    blank = results.pop(3)
    assert (blank.code, blank.message, blank.failure_row) == (-1, None, None)
    for bet, result in zip(bets, results):
        message = library_message(bet)
        assert result.message == message, bet.name
        assert result.name == bet.name
        assert json.loads(result.results_json)["message"] == message
        assert (result.failure_row is None) == (message is None)
        assert data[result.offset:result.offset + result.size].decode() == lines[bets.index(bet)]
        if result.code == 0:
            assert result.outcome_checked == (bet.mapper_kind != "noop"), bet.name
            assert len(result.bet_leaf) == 64 and result.session_id is not None
        if result.code == 3:
            assert zt_core.Check(result.failed_check) == \
                zt_core.explain(bet.receipt, bet.transcript).failed_check
    assert zt_core.verify_lines(b"") == []


def test_a_summary_of_lines_is_what_verify_lines_says_of_each(registered):
    bets = [bet for bet in usable(registered) if "\n" not in bet.receipt + bet.transcript][:40]
    data = b"".join(json.dumps({"receipt": b.receipt, "transcript": b.transcript}).encode() + end
                    for b, end in zip(bets, [b"\n", b"\n \n"] * 20))
    lines = zt_core.verify_lines(data, 5, results_json=True, failure_rows=True)
    summary = zt_core.verify_lines_summary(data, 5, results_json=True, failure_rows=True)
    failed = [r for r in lines if r.code > 0]
    assert (summary.lines, summary.bets, summary.verified, summary.failed, summary.unregistered,
            summary.unchecked_outcomes) == (
        len(lines), sum(r.code >= 0 for r in lines), sum(r.code == 0 for r in lines),
        len(failed), sum(r.code == 4 for r in lines),
        sum(r.code == 0 and not r.outcome_checked for r in lines))
    assert summary.failures == [(r.line, r.message) for r in failed]
    assert summary.failure_rows == "".join(r.failure_row or "" for r in failed).encode()
    assert summary.results == "".join(r.results_json or "" for r in lines).encode()
    plain = zt_core.verify_lines_summary(data)
    assert (plain.failure_rows, plain.results) == (b"", b"")  # only when asked for

    # The same lines twice: in one buffer, or in two added with the lines before the
    # second as offset, every line of the second half repeats one of the first.
    whole = zt_core.Repeats()
    whole.add(zt_core.verify_lines_summary(data + data).repeat_keys)
    halves = zt_core.Repeats()
    replays = []
    for offset in (0, plain.lines):
        assert halves.add(plain.repeat_keys, offset) == len(halves.last_replays())
        replays += halves.last_replays()
    report = halves.report()
    assert report == whole.report()
    assert report.duplicates.count >= sum(r.bet_id is not None for r in lines)
    assert report.replays.count == len(replays)
    assert all(first < line for line, first in replays)
    with pytest.raises(ValueError, match="cut short or malformed"):
        zt_core.Repeats().add(plain.repeat_keys[:-1])


@pytest.mark.parametrize("text,shown", [
    ("plain \u00e9", "plain \u00e9"),
    ("\x1b[31mred\tand\nmore\\", "\\u{1b}[31mred\\tand\\nmore\\\\"),
    ("right\u202eleft\u200b", "right\\u{202e}left\\u{200b}"),
    (b"byte \xff", "byte \\x{ff}"),
    ("name \udcff", "name \\x{ff}"),  # a file name read with surrogateescape
])
def test_visible_text_shows_what_does_not_print(text, shown):
    assert zt_core.visible_text(text) == shown


def test_json_text_is_the_library_s_json():
    value = {"b": "\u202e\x1b", "a": [1, -2, 2.5, None, True], "\u00e9": {}}
    assert zt_core.json_text(value) == \
        '{"a":[1,-2,2.5,null,true],"b":"\\u202e\\u001b","\u00e9":{}}'
    with pytest.raises(ValueError):
        zt_core.json_text(float("nan"))


def test_each_thread_raises_its_own_failure(registered):
    failing = [bet for bet in usable(registered) if library_message(bet)][:4]
    assert len(failing) == 4
    wrong = []

    def verify_many(bet):
        expected = library_message(bet)
        for _ in range(200):
            try:
                zt_core.verify(bet.receipt, bet.transcript)
            except zt_core.ZtError as error:
                if error.message != expected:
                    wrong.append((bet.name, error.message))

    threads = [threading.Thread(target=verify_many, args=(bet,)) for bet in failing]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []


def test_every_public_name_is_documented():
    for name in zt_core.__all__:
        value = getattr(zt_core, name)
        assert value.__doc__ and len(value.__doc__.split()) > 3, name
    assert all(issubclass(error, zt_core.ZtError) for error in ZT_ERRORS)


def test_the_package_and_its_use_pass_mypy_strict(tmp_path):
    usage = tmp_path / "usage.py"
    usage.write_text(
        "import zt_core\n"
        "def code_of(receipt: str, transcript: str) -> int:\n"
        "    try:\n"
        "        zt_core.verify(receipt, transcript)\n"
        "    except zt_core.CheckFailed as error:\n"
        "        check: zt_core.Check = error.check\n"
        "        return error.code + int(check)\n"
        "    return 0\n"
        "def first_message(data: bytes) -> str | None:\n"
        "    return zt_core.verify_lines(data)[0].message\n"
        "def replays(parts: list[bytes]) -> int:\n"
        "    repeats, lines = zt_core.Repeats(), 0\n"
        "    for part in parts:\n"
        "        summary = zt_core.verify_lines_summary(part, failure_rows=True)\n"
        "        repeats.add(summary.repeat_keys, lines)\n"
        "        lines += summary.lines\n"
        "    return repeats.report().replays.count + len(zt_core.visible_text(b'x'))\n")
    package = pathlib.Path(zt_core.__file__).parent
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", "/dev/null",
         str(package), str(usage)],
        capture_output=True, text=True, env={"MYPYPATH": str(package.parent), "PATH": "/usr/bin"})
    assert done.returncode == 0, done.stdout + done.stderr
