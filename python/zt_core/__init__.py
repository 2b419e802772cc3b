"""Verify settled bets of provably fair games.

A bet comes as two JSON documents from the operator: the bet receipt and the
settlement transcript. verify() recomputes every commitment they contain and
replays the game's outcome mapper, which must be registered first: from the
game's definition package with register_package(), or with register_noop() for a
game whose outcome you do not want checked.

verify_lines() verifies a buffer of JSON Lines, one bet a line;
verify_lines_summary() does the same for many lines at a time and hands back
counts, the failed lines and packed keys, which a Repeats object turns into the
duplicate bet_ids and replayed bets of a whole batch. visible_text() and
json_text() show text from documents as the library's own reports do.

Failures raise exceptions derived from ZtError, each with the library's code and
message: DecodeError, CheckFailed (with the check that failed) and
GameNotRegistered for bets; PackageRefused and SignerRefused for packages;
ArgumentError for arguments the library cannot take.

Every function releases the interpreter lock while the library works, so bets
verify in parallel on several threads. Registrations last until the process
ends and are shared with every other user of libzt_core.so in the process,
zt_bindings_python included.
"""

from __future__ import annotations

import enum
import json
from dataclasses import dataclass
from typing import Any, Iterable, NamedTuple, Optional, Union

from . import _native

__all__ = [
    "ArgumentError",
    "Check",
    "CheckFailed",
    "DecodeError",
    "Explanation",
    "ExplainedCheck",
    "GameNotRegistered",
    "LineResult",
    "LinesSummary",
    "PackageInspection",
    "PackageRefused",
    "RepeatKind",
    "RepeatReport",
    "RepeatedBet",
    "Repeats",
    "SignerRefused",
    "ZtError",
    "explain",
    "inspect_package",
    "json_text",
    "register_noop",
    "register_package",
    "verify",
    "verify_lines",
    "verify_lines_summary",
    "visible_text",
]

Text = Union[str, bytes]

_BAD_ARGUMENT = 1
_DECODE_FAILED = 2
_CHECK_FAILED = 3
_NOT_REGISTERED = 4
_SIGNER_REFUSED = 5


class Check(enum.IntEnum):
    """The checks of a bet, in the order they are made."""

    BET_ID = 0
    """The receipt and the transcript name the same bet."""
    COMMITMENT = 1
    """The receipt carries the bet commitment."""
    BET_LEAF = 2
    """The commitment's canonical bytes hash to bet_leaf."""
    MERKLE_PROOF = 3
    """The Merkle proof leads from bet_leaf to merkle_root."""
    SERVER_SEED = 4
    """The revealed server seed hashes to server_seed_commit."""
    BEACON_MIX = 5
    """beacon_mix_id is the digest of the beacon values."""
    RNG_ENTROPY = 6
    """rng_entropy is the digest of the seeds, the bet nonce and the beacon mix."""
    MAPPER = 7
    """A mapper is registered for the bet's game."""
    OUTCOME = 8
    """The mapper derives the reported outcome from rng_entropy."""

    @property
    def key(self) -> str:
        """The check's name in explanations, e.g. "merkle_proof"."""
        return self.name.lower()

    @classmethod
    def from_key(cls, key: str) -> "Check":
        """The check whose key is |key|."""
        return cls[key.upper()]


class ZtError(Exception):
    """A call the library refused or a bet or package that did not pass.

    code is the library's code (1 to 5) and message its exact text."""

    code: int
    message: str

    def __init__(self, code: int, message: str) -> None:
        super().__init__(message)
        self.code = code
        self.message = message


class ArgumentError(ZtError):
    """An argument the library cannot take: text that is not UTF-8 or holds a NUL
    character, an empty package, or a signer key that is not 64 hex digits."""


class DecodeError(ZtError):
    """A document did not decode. stage is "receipt" or "transcript"; the message
    starts with "failed to parse receipt: " or "failed to parse transcript: "."""

    stage: str

    def __init__(self, code: int, message: str) -> None:
        super().__init__(code, message)
        self.stage = "transcript" if message.startswith("failed to parse transcript: ") else "receipt"


class CheckFailed(ZtError):
    """The bet failed a check; check says which (the first that failed)."""

    check: Check

    def __init__(self, code: int, message: str, check: Check) -> None:
        super().__init__(code, message)
        self.check = check


class GameNotRegistered(CheckFailed):
    """The bet passed every check up to its outcome, but no mapper is registered
    for its game: register the game's package, or register_noop() its id."""

    gdp_id: str

    def __init__(self, code: int, message: str, gdp_id: str) -> None:
        super().__init__(code, message, Check.MAPPER)
        self.gdp_id = gdp_id


class PackageRefused(ZtError):
    """A package that did not load, validate or build its mapper."""


class SignerRefused(PackageRefused):
    """A package not signed by any of the pinned signer keys."""


def _utf8(text: Text, argument: str) -> str:
    if isinstance(text, str):
        return text
    if isinstance(text, bytes):
        try:
            return text.decode("utf-8")
        except UnicodeDecodeError:
            raise ArgumentError(_BAD_ARGUMENT, "input bytes are not valid UTF-8") from None
    raise TypeError(f"{argument} must be str or bytes, not {type(text).__name__}")


def _package_bytes(data: bytes) -> bytes:
    if not isinstance(data, bytes):
        raise TypeError(f"data must be bytes, not {type(data).__name__}")
    return data


def _signer_keys(signers: Iterable[str]) -> list[str]:
    if isinstance(signers, str):
        raise TypeError("signers must be a list of keys, not one str")
    keys = list(signers)
    for key in keys:
        if not isinstance(key, str):
            raise TypeError(f"signer keys must be str, not {type(key).__name__}")
    return keys


@dataclass(frozen=True)
class ExplainedCheck:
    """One check of an explanation.

    status is "passed", "failed", "not_run" or "not_checked" (the outcome of a
    game registered with register_noop()). values maps names to the recomputed,
    reported and input values of the check (bytes as lower-case hex); steps lists
    the parts of a check made of several (Merkle steps, beacon values in hashing
    order); notes say in words what could not be computed."""

    check: Check
    title: str
    status: str
    values: dict[str, Any]
    steps: list[dict[str, Any]]
    notes: list[str]


@dataclass(frozen=True)
class Explanation:
    """Everything verify() looks at for one bet, and its verdict.

    verdict is "verified", "failed", "unregistered" or "error"; code is what
    verify() would raise with (0 for none); message is its message.
    Text from the documents is kept as it came: escape it before showing it."""

    verdict: str
    code: int
    stage: Optional[str]
    message: Optional[str]
    failed_check: Optional[Check]
    bet_id: Optional[str]
    gdp_id: Optional[str]
    outcome_checked: bool
    not_checked: list[str]
    checks: list[ExplainedCheck]
    json: dict[str, Any]
    """The explanation as the library wrote it."""


@dataclass(frozen=True)
class PackageInspection:
    """What a package claims, and whether it would register.

    code is 0 when it would register, 2 when it does not load, validate or build
    its mapper, 5 when no pinned signer signed it; message says why. The package's
    own members (id, version, mapper, parameters, signer_ed25519, ...) are in
    json, and None when the bytes are no readable archive."""

    code: int
    message: Optional[str]
    registers: bool
    registration_error: Optional[str]
    signer_pinned: Optional[bool]
    id: Optional[str]
    version: Optional[str]
    mapper: Optional[str]
    signer_ed25519: Optional[str]
    json: dict[str, Any]


class LineResult(NamedTuple):
    """The verdict on one line of verify_lines().

    code: -1 blank, 0 verified, 1 not UTF-8, 2 the line or a document did not
    decode, 3 failed a check, 4 the game has no registered mapper. The replay keys
    session_id, bet_nonce and bet_leaf (hex) are set when the receipt decoded and
    held a commitment. results_json and failure_row are set when asked for."""

    line: int
    code: int
    failed_check: Optional[int]
    message: Optional[str]
    bet_id: Optional[str]
    name: Optional[str]
    positions_in: Optional[str]
    outcome_checked: Optional[bool]
    session_id: Optional[str]
    bet_nonce: Optional[int]
    bet_leaf: Optional[str]
    results_json: Optional[str]
    failure_row: Optional[str]
    offset: int
    size: int


def _bet_error(code: int, message: str, receipt: str, transcript: str) -> ZtError:
    if code == _DECODE_FAILED:
        return DecodeError(code, message)
    if code != _CHECK_FAILED:
        return ArgumentError(code, message)
    explanation = explain(receipt, transcript)
    if explanation.code == _NOT_REGISTERED:
        return GameNotRegistered(code, message, explanation.gdp_id or "")
    # Check.BET_ID is 0, so the absence of a check is tested for None.
    check = explanation.failed_check
    return CheckFailed(code, message, Check.OUTCOME if check is None else check)


def verify(receipt_json: Text, transcript_json: Text) -> None:
    """Verify one bet from its receipt and settlement transcript (JSON texts).

    Returns None when the bet verified. Raises DecodeError when a document does
    not decode, GameNotRegistered when no mapper is registered for the bet's game,
    CheckFailed (with .check) when a check fails, ArgumentError for text that is
    not UTF-8."""
    receipt = _utf8(receipt_json, "receipt_json")
    transcript = _utf8(transcript_json, "transcript_json")
    code, message = _native.verify_bet(receipt, transcript)
    if code != 0:
        raise _bet_error(code, message, receipt, transcript)


def explain(receipt_json: Text, transcript_json: Text) -> Explanation:
    """Every check of one bet with its recomputed and reported values.

    Never raises for the bet itself: a bet that fails or does not decode is
    explained too (see Explanation.verdict). Raises ArgumentError only for text
    holding a NUL character."""
    receipt = _utf8(receipt_json, "receipt_json")
    transcript = _utf8(transcript_json, "transcript_json")
    code, text = _native.explain_bet(receipt, transcript)
    if code != 0:
        raise ArgumentError(code, text)
    value = json.loads(text)
    failed = value["failed_check"]
    return Explanation(
        verdict=value["verdict"],
        code=value["code"],
        stage=value["stage"],
        message=value["message"],
        failed_check=None if failed is None else Check.from_key(failed),
        bet_id=value["bet_id"],
        gdp_id=value["gdp_id"],
        outcome_checked=value["outcome_checked"],
        not_checked=value["not_checked"],
        checks=[
            ExplainedCheck(
                check=Check.from_key(check["name"]),
                title=check["title"],
                status=check["status"],
                values=check["values"],
                steps=check["steps"],
                notes=check["notes"],
            )
            for check in value["checks"]
        ],
        json=value,
    )


def inspect_package(data: bytes, signers: Iterable[str] = ()) -> PackageInspection:
    """What the package archive |data| claims, and whether it would register
    against |signers| (Ed25519 public keys, 64 hex digits). Registers nothing.

    Raises ArgumentError for empty data or a malformed key."""
    code, text = _native.inspect_package(_package_bytes(data), _signer_keys(signers))
    if code != 0:
        raise ArgumentError(code, text)
    value = json.loads(text)
    return PackageInspection(
        code=value["code"],
        message=value["message"],
        registers=value["registers"],
        registration_error=value["registration_error"],
        signer_pinned=value["signer_pinned"],
        id=value["id"],
        version=value["version"],
        mapper=value["mapper"],
        signer_ed25519=value["signer_ed25519"],
        json=value,
    )


def register_package(data: bytes, signers: Iterable[str] = ()) -> None:
    """Register the mapper of the game definition package |data| (a tar or tar.gz
    archive) for the whole process, replacing one registered before for its id.

    A valid signature shows only that the package was signed by the key named
    inside it. Give the keys you trust as |signers| (Ed25519 public keys, 64 hex
    digits) to accept only packages signed by one of them.

    Raises PackageRefused when the package does not load, validate or build its
    mapper, SignerRefused when no key in |signers| signed it, ArgumentError for
    empty data or a malformed key. Nothing is registered then."""
    code, message = _native.register_package(_package_bytes(data), _signer_keys(signers))
    if code == _SIGNER_REFUSED:
        raise SignerRefused(code, message)
    if code == _DECODE_FAILED:
        raise PackageRefused(code, message)
    if code != 0:
        raise ArgumentError(code, message)


def register_noop(gdp_id: str) -> None:
    """Register, for game |gdp_id|, a mapper that accepts every outcome: its bets
    are then verified up to, but not including, their outcome."""
    if not isinstance(gdp_id, str):
        raise TypeError(f"gdp_id must be str, not {type(gdp_id).__name__}")
    code, message = _native.register_noop(gdp_id)
    if code != 0:
        raise ArgumentError(code, message)


def verify_lines(
    data: bytes,
    first_line: int = 1,
    *,
    results_json: bool = False,
    failure_rows: bool = False,
) -> list[LineResult]:
    """Verify every line of a JSON Lines buffer, one bet per line.

    Each line is an object whose "receipt" and "transcript" members hold the two
    documents, inline or as JSON strings; a string "name" member is kept. Lines are
    numbered from |first_line|. Returns one LineResult per line, blank lines
    included, with the code and message verify() would give the bet. With
    |results_json| each result carries the line's JSON object as
    `zt-verify batch --results` writes it; with |failure_rows| each failed line
    its `--failures` row. Never raises for a line: a bad line is its result."""
    options = (_native.LINES_RESULTS_JSON if results_json else 0) | (
        _native.LINES_FAILURE_ROWS if failure_rows else 0
    )
    return [LineResult._make(raw) for raw in _native.verify_lines(_package_bytes(data), first_line, options)]


@dataclass(frozen=True)
class LinesSummary:
    """What verify_lines_summary() found in a buffer of JSON Lines.

    lines counts every line, blank ones included; bets the lines that are not
    blank; verified, failed (every bet that did not verify), unregistered (of
    those, bets whose game has no mapper) and unchecked_outcomes (verified bets of
    a game registered with register_noop()) count bets. failures holds
    (line, message) for each failed bet, in line order. failure_rows and results
    are the `zt-verify batch --failures` rows and `--results` objects, one a line,
    when asked for (else empty). repeat_keys is for Repeats.add()."""

    lines: int
    bets: int
    verified: int
    failed: int
    unregistered: int
    unchecked_outcomes: int
    failures: list[tuple[int, str]]
    failure_rows: bytes
    results: bytes
    repeat_keys: bytes


def verify_lines_summary(
    data: Union[bytes, bytearray, memoryview],
    first_line: int = 1,
    *,
    results_json: bool = False,
    failure_rows: bool = False,
) -> LinesSummary:
    """Verify every line of a JSON Lines buffer as verify_lines() does, and hand
    back a summary instead of one result per line: counts, the failed lines, and
    the keys that find repeated bet_ids and replayed bets (see Repeats). |data|
    may be bytes or any contiguous buffer, such as a memoryview of a bytearray
    that is read into again for each buffer.

    With |results_json| the summary holds every line's `--results` object, with
    |failure_rows| every failed line's `--failures` row, both numbered from
    |first_line|. Never raises for a line: a bad line is a failure."""
    options = (_native.LINES_RESULTS_JSON if results_json else 0) | (
        _native.LINES_FAILURE_ROWS if failure_rows else 0
    )
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError(f"data must be bytes or a buffer, not {type(data).__name__}")
    raw = _native.verify_lines_summary(data, first_line, options)
    return LinesSummary(*raw)


@dataclass(frozen=True)
class RepeatedBet:
    """A line that repeats an earlier one: bet_id is its own, first_line the
    earlier line's number."""

    bet_id: str
    first_line: int
    line: int


@dataclass(frozen=True)
class RepeatKind:
    """How many lines repeat an earlier one, whether every line was compared
    (memory is bounded: past about two million keys new ones are not), and the
    first ten."""

    count: int
    complete: bool
    examples: list[RepeatedBet]


@dataclass(frozen=True)
class RepeatReport:
    """duplicates: lines with the bet_id of an earlier line. replays: lines with
    the committed bet (bet_leaf, or session_id and bet_nonce) of an earlier line
    under another bet_id."""

    duplicates: RepeatKind
    replays: RepeatKind


def _repeat_kind(value: dict[str, Any]) -> RepeatKind:
    examples = [RepeatedBet(e["bet_id"], e["first_line"], e["line"]) for e in value["examples"]]
    return RepeatKind(value["count"], value["complete"], examples)


class Repeats:
    """The duplicate bet_ids and replayed bets of a batch verified in parts.

    Give it the repeat_keys of each part's LinesSummary in line order with add(),
    moved by the number of lines before the part, and read report() at the end.
    A bet replays the first line that carried its committed bet when that line's
    bet_id was another. Keys are hashes valid only within one build of the
    library, so every process of a run must load the same one."""

    def __init__(self) -> None:
        self._native = _native.Repeats()

    def add(self, repeat_keys: bytes, line_offset: int = 0) -> int:
        """Adds one part's keys, line numbers moved by |line_offset|; returns how
        many of its lines are replays. Raises ValueError for bytes that are not
        repeat keys (the records before the fault are added)."""
        return self._native.add(_package_bytes(repeat_keys), line_offset)

    def last_replays(self) -> list[tuple[int, int]]:
        """The replays the last add() found, as (line, first_line) pairs."""
        return self._native.last_replays()

    def report(self) -> RepeatReport:
        """What was found so far."""
        value = json.loads(self._native.report())
        return RepeatReport(_repeat_kind(value["duplicates"]), _repeat_kind(value["replays"]))


def _encoded(text: Text) -> bytes:
    if isinstance(text, bytes):
        return text
    if isinstance(text, str):
        # Names read with surrogateescape keep their bytes.
        return text.encode("utf-8", "surrogateescape")
    raise TypeError(f"text must be str or bytes, not {type(text).__name__}")


def visible_text(text: Text) -> str:
    """|text| as the library shows text from documents: newline, carriage return
    and tab as \\n, \\r and \\t, other invisible code points as \\u{hex},
    bytes that are not UTF-8 as \\x{hex} and the backslash as \\\\, so it can
    never move the cursor, recolour a terminal or reorder what follows it."""
    code, shown = _native.visible_text(_encoded(text))
    if code != 0:
        raise ArgumentError(code, shown)
    return shown


def json_text(value: Any) -> str:
    """|value| (made of dict, list, str, int, float, bool and None) as the library
    writes JSON: compact, members in key order, invisible code points as \\u
    escapes. Text that is not UTF-8 is written as U+FFFD. Raises ValueError for
    numbers that are not finite."""
    text = json.dumps(value, ensure_ascii=False, allow_nan=False)
    data = text.encode("utf-8", "surrogateescape").decode("utf-8", "replace").encode()
    code, written = _native.json_text(data)
    if code != 0:
        raise ValueError(written)
    return written
