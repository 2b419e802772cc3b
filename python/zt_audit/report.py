"""Putting the ranges' summaries together in input order, and what the run writes:
the failures file and the per-shard result files. Failures are grouped, and
duplicate bet_ids and replayed bets found (by the library's own tables), with the
rules of `zt-verify batch`, over the whole audit as if its shards were one input;
a place in the input is (shard index, line)."""

import bisect
import os
import re
from dataclasses import dataclass, field

import zt_core
from zt_core import visible_text

SHOWN_GROUPS = 1000
TRACKED_GROUPS = 4 * SHOWN_GROUPS  # distinct messages tracked; later new ones count as other
MESSAGE_BYTES = 500  # longer messages are cut

_POSITION = re.compile(r" at line [0-9]+ column [0-9]+| at column [0-9]+")


def without_positions(message: str) -> str:
    """|message| without " at line N column M" and " at column N", so failures that
    differ only in where they occur fall into one group."""
    return _POSITION.sub("", message)


NOT_UTF8 = "line is not UTF-8: byte "
NOT_UTF8_GROUP = "line is not UTF-8: a byte does not start or continue a UTF-8 character"


def group_key(message: str) -> str:
    """The message a failure is grouped under: without positions, and every
    "line is not UTF-8: byte 0x.." as one message whatever the byte (a binary file
    would otherwise make a group per byte value)."""
    if message.startswith(NOT_UTF8):
        return NOT_UTF8_GROUP
    key = without_positions(message)
    data = key.encode("utf-8")
    if len(data) <= MESSAGE_BYTES:
        return key
    # Cut on a character boundary and say so.
    return data[:MESSAGE_BYTES].decode("utf-8", errors="ignore") + "..."


@dataclass
class FailureGroup:
    message: str
    count: int = 0
    first: tuple = (0, 0)  # (shard index, line)
    last: tuple = (0, 0)

    def merge(self, other: "FailureGroup"):
        if other.count == 0:
            return
        self.first = other.first if self.count == 0 else min(self.first, other.first)
        self.last = max(self.last, other.last)
        self.count += other.count


class FailureGroups:
    """Failures by message in bounded memory: at most TRACKED_GROUPS messages are
    counted on their own, the SHOWN_GROUPS most frequent are shown, the rest are
    "other messages"."""

    def __init__(self):
        self.tracked = {}
        self.untracked = FailureGroup("other messages")

    def add(self, message: str, place: tuple):
        """One failure; places come in input order."""
        key = group_key(message)
        group = self.tracked.get(key)
        if group is None:
            if len(self.tracked) >= TRACKED_GROUPS:
                self.untracked.merge(FailureGroup("", 1, place, place))
                return
            group = self.tracked[key] = FailureGroup(key, 0, place, place)
        group.count += 1
        group.last = place

    def _ordered(self) -> list:
        return sorted(self.tracked.values(), key=lambda g: (-g.count, g.first))

    def groups(self) -> list:
        """Most frequent first, then by first place; at most SHOWN_GROUPS."""
        return self._ordered()[:SHOWN_GROUPS]

    def other(self) -> FailureGroup:
        other = FailureGroup("other messages")
        other.merge(self.untracked)
        for group in self._ordered()[SHOWN_GROUPS:]:
            other.merge(group)
        return other


@dataclass
class RepeatedBet:
    bet_id: str
    first: tuple  # (shard index, line) of the line it repeats
    place: tuple


@dataclass
class RepeatKind:
    """Duplicate bet_ids or replayed bets of the whole audit."""

    count: int
    complete: bool
    examples: list  # RepeatedBet


@dataclass
class ShardCounts:
    name: str
    lines: int = 0
    total: int = 0
    verified: int = 0
    failed: int = 0


@dataclass
class Tally:
    shards: list = field(default_factory=list)  # ShardCounts, in input order
    groups: FailureGroups = field(default_factory=FailureGroups)
    repeats: zt_core.Repeats = field(default_factory=zt_core.Repeats)
    unregistered: int = 0
    unchecked_outcomes: int = 0
    interrupted: bool = False
    lines: int = 0  # of every range taken so far, as one input
    shard_starts: list = field(default_factory=list)  # lines before each shard started

    def start_shard(self, shard_index: int):
        """The ranges of |shard_index| come next (shards are taken in order)."""
        while len(self.shard_starts) <= shard_index:
            self.shard_starts.append(self.lines)

    def place(self, line: int) -> tuple:
        """The (shard index, line) of a line of the audit as one input."""
        shard = bisect.bisect_left(self.shard_starts, line) - 1
        return shard, line - self.shard_starts[shard]

    def add(self, shard_index: int, line_offset: int, outcome, want_replays: bool) -> list:
        """One range's LinesSummary; |line_offset| is the number of lines before it
        in its shard. Returns its replays as (line in the range, first place) when
        |want_replays| (for the result files), else nothing."""
        counts = self.shards[shard_index]
        counts.lines += outcome.lines
        counts.total += outcome.bets
        counts.verified += outcome.verified
        counts.failed += outcome.failed
        self.unregistered += outcome.unregistered
        self.unchecked_outcomes += outcome.unchecked_outcomes
        for line, message in outcome.failures:
            self.groups.add(message, (shard_index, line + line_offset))
        found = self.repeats.add(outcome.repeat_keys, self.lines)
        range_start = self.lines
        self.lines += outcome.lines
        if not (found and want_replays):
            return []
        return [(line - range_start, self.place(first))
                for line, first in self.repeats.last_replays()]

    def repeat_kinds(self) -> tuple:
        """(duplicates, replays) found so far, places as (shard index, line)."""
        report = self.repeats.report()
        return tuple(RepeatKind(kind.count, kind.complete,
                                [RepeatedBet(e.bet_id, self.place(e.first_line), self.place(e.line))
                                 for e in kind.examples])
                     for kind in (report.duplicates, report.replays))

    def total(self, key: str) -> int:
        return sum(getattr(counts, key) for counts in self.shards)


class FailuresFile:
    """SHARD<TAB>LINE<TAB>MESSAGE<TAB>BET_ID<TAB>NAME per failed bet, in input order:
    `zt-verify batch`'s failures rows after the shard, every text field shown as
    visible_text does, so a row is always one line of five fields."""

    def __init__(self, path: str):
        self.path = path
        self.file = open(path, "wb")

    def write(self, shard: str, rows: bytes, line_offset: int):
        """A range's rows, numbered from 1 within it."""
        if not rows:
            return
        shown_shard = visible_text(shard).encode()
        out = []
        for row in rows.split(b"\n")[:-1]:
            number, rest = row.split(b"\t", 1)
            out.append(b"%s\t%d\t%s\n" % (shown_shard, int(number) + line_offset, rest))
        self.file.write(b"".join(out))

    def close(self):
        self.file.close()


# The line number of a --results object: its "line" member (the only text of that
# form, since a quote inside a string is escaped).
_RESULTS_LINE = re.compile(rb'"line":([0-9]+)')


class ResultsDirectory:
    """One JSON Lines file per shard, NAME.results.jsonl: for every line of the
    shard, blank ones included, the object `zt-verify batch --results` writes; a
    replaying line names the line it replays, and that line's shard when it is
    another."""

    def __init__(self, path: str):
        os.makedirs(path, exist_ok=True)
        self.path = path
        self.used = set()
        self.file = None

    def start_shard(self, shard_name: str) -> str:
        base = os.path.basename(shard_name) or "shard"
        name = f"{base}.results.jsonl"
        number = 2
        while name in self.used:
            name = f"{base}-{number}.results.jsonl"
            number += 1
        self.used.add(name)
        self.close()
        self.file = open(os.path.join(self.path, name), "wb")
        return name

    def write(self, results: bytes, line_offset: int, replays: list, shard_index: int,
              shard_names: list):
        """A range's objects, numbered from 1 within it; |replays| as Tally.add
        gives them."""
        if replays:
            rows = results.split(b"\n")
            for line, (first_shard, first_line) in replays:
                row = rows[line - 1]
                at = row.rfind(b'"verdict":')
                member = b'"replay_of":%d,' % first_line
                if first_shard != shard_index:
                    member += b'"replay_of_file":%s,' % zt_core.json_text(
                        shard_names[first_shard]).encode()
                rows[line - 1] = row[:at] + member + row[at:]
            results = b"\n".join(rows)
        if line_offset:
            results = _RESULTS_LINE.sub(
                lambda m: b'"line":%d' % (int(m.group(1)) + line_offset), results)
        self.file.write(results)

    def close(self):
        if self.file is not None:
            self.file.close()
            self.file = None
