"""Finding the shards named on the command line and cutting them into ranges.

A plain shard is cut into byte ranges of about the requested size, each moved
forward to the next line start, so one big file keeps many workers busy and every
range holds whole lines. A gzip shard (recognised by its magic bytes, whatever its
name) cannot be entered in the middle and is one range."""

import glob
import gzip
import os
import zlib
from dataclasses import dataclass

from .worker import RangeJob

GZIP_MAGIC = b"\x1f\x8b"
FIRST_BYTES = 1 << 16  # read on this machine to see how a shard was saved
_GLOB_CHARACTERS = set("*?[")


class InputError(Exception):
    """A shard argument that names nothing readable."""


@dataclass
class Shard:
    name: str  # as the user wrote it (or as found in a directory or a glob)
    path: str  # absolute
    size: int
    compressed: bool
    byte_order_mark: bool = False  # starts with the UTF-8 byte order mark EF BB BF
    carriage_return_lines: bool = False  # lines end with CR alone, so they run together


# The files a directory contributes; others (a README, packages, pretty-printed
# JSON) are skipped and counted. Files named one by one are read whatever their name.
SHARD_SUFFIXES = (".jsonl", ".jsonl.gz", ".ndjson", ".ndjson.gz")


def find_shards(arguments: list) -> tuple:
    """(shards, skipped): files as given, directories as the regular files directly
    inside them whose names end in SHARD_SUFFIXES (sorted, hidden files left out),
    globs as their sorted matches; each file once. |skipped| counts the other
    regular files of those directories."""
    names = []
    skipped = 0
    for argument in arguments:
        if os.path.isdir(argument):
            entries = sorted(e for e in os.listdir(argument) if not e.startswith("."))
            files = [p for p in (os.path.join(argument, e) for e in entries) if os.path.isfile(p)]
            shards = [p for p in files if p.endswith(SHARD_SUFFIXES)]
            skipped += len(files) - len(shards)
            names += shards
        elif not os.path.exists(argument) and _GLOB_CHARACTERS & set(argument):
            matches = sorted(p for p in glob.glob(argument) if os.path.isfile(p))
            if not matches:
                raise InputError(f"no file matches {argument}")
            names += matches
        else:
            names.append(argument)
    shards = []
    seen = set()
    for name in names:
        path = os.path.abspath(name)
        if os.path.realpath(path) in seen:
            continue
        seen.add(os.path.realpath(path))
        shards.append(_open_shard(name, path))
    return shards, skipped


def _open_shard(name: str, path: str) -> Shard:
    try:
        with open(path, "rb") as shard:
            magic = shard.read(2)
            size = os.fstat(shard.fileno()).st_size
    except OSError as error:
        raise InputError(f"cannot read {name}: {error.strerror}") from None
    compressed = magic == GZIP_MAGIC
    first = _first_bytes(path, compressed)
    # A CR inside the first line (not the CR of a CRLF ending) means CR-only endings.
    first_line = first.split(b"\n", 1)[0]
    carriage_return = first_line.find(b"\r")
    return Shard(name, path, size, compressed, first.startswith(b"\xef\xbb\xbf"),
                 0 <= carriage_return < len(first_line) - 1)


def _first_bytes(path: str, compressed: bool) -> bytes:
    """The first bytes of the shard's lines, inflated for gzip; nothing when they
    cannot be read (the worker that reads the shard reports why)."""
    try:
        with (gzip.open if compressed else open)(path, "rb") as data:
            return data.read(FIRST_BYTES)
    except (OSError, EOFError, zlib.error):
        return b""


def cut_ranges(shard: Shard, range_bytes: int) -> list:
    """The ranges of |shard|, in file order; none for an empty file."""
    if shard.compressed:
        return [RangeJob(shard.path, 0, None, True)]
    starts = [0]
    with open(shard.path, "rb") as data:
        for nominal in range(range_bytes, shard.size, range_bytes):
            if nominal <= starts[-1]:
                continue  # a long line already covers this offset
            start = _line_start_at_or_after(data, nominal, shard.size)
            if start < shard.size and start > starts[-1]:
                starts.append(start)
    ends = starts[1:] + [shard.size]
    return [RangeJob(shard.path, s, e, False) for s, e in zip(starts, ends) if e > s]


def _line_start_at_or_after(data, offset: int, size: int) -> int:
    data.seek(offset - 1)
    position = offset - 1
    while position < size:
        block = data.read(1 << 16)
        if not block:
            break
        newline = block.find(b"\n")
        if newline >= 0:
            return position + newline + 1
        position += len(block)
    return size
