"""Writes a corpus of honest bets for throughput measurements, and the game
packages that verify them.

    make_corpus.py OUT_DIR [--bets N] [--distinct D] [--seed TEXT]
    make_corpus.py OUT_DIR --whole-trees LOW-HIGH [--seed TEXT]

OUT_DIR receives:
  bets.jsonl       N bets, one {"receipt": ..., "transcript": ...} per line, the
                   format of `zt-verify batch`
  packages/*.tar.gz  signed game packages: plinko-8 .. plinko-16, slot-3 .. slot-5
  gdp_args.txt     the matching `--gdp packages/NAME.tar.gz` arguments, one a line

The mix: Merkle proofs of 0 to 20 nodes, 1 to 3 beacons, plinko of 8 to 16 levels
and slots of 3 to 5 reels, with and without client seed, about 2.2 KB of JSON per
bet. D distinct bets are issued with the independent operator model
(tests/fixtures/operator_model.py); bet i repeats distinct bet i % D under its own
bet id. The bet id is not part of the commitment, so every line stays an honest,
verifiable bet with a bet id of its own, and a million lines take well under a
minute. Its proofs repeat: line i carries the same Merkle proof as line i + D, so a
verifier that remembers proof steps finds most of them already hashed.

--whole-trees LOW-HIGH writes instead what an operator settles: for each k from LOW
to HIGH one tree of 2^k bets, every bet of the tree present once, each under its own
leaf and with its own proof in that tree, in a shuffled order, the trees one after
the other (10-20: eleven trees, 2,096,128 bets, about 5 GB). The bets of a tree
differ in their commitment's timestamp, which makes every leaf its own and does not
enter the entropy, so the settled outcomes of a few issued bets serve them all.

Output is deterministic for a given seed.
"""

import argparse
import dataclasses
import json
import random
import sys
from pathlib import Path

FIXTURES = Path(__file__).resolve().parent.parent / "tests" / "fixtures"
sys.path.insert(0, str(FIXTURES))

import make_packages  # noqa: E402  (fixture helpers: metadata, signing, tar)
import operator_model as om  # noqa: E402
import packages_tar  # noqa: E402

PLINKO_LEVELS = range(8, 17)
SLOT_REEL_COUNTS = range(3, 6)
BEACON_NAMES = ["drand", "nist-beacon", "btc-block-hash", "eth-randao", "lotto-draw"]
BET_ID_MARK = "@@BET_ID@@"


def slot_reels(count: int):
    """Reels of 20 to 32 symbols, the same for a given reel count."""
    rng = random.Random(f"slot-{count}")
    return [[rng.randrange(12) for _ in range(rng.randrange(20, 33))] for _ in range(count)]


def games():
    """(gdp_id, mapper name, parameters, outcome function) for every game in the mix."""
    out = []
    for levels in PLINKO_LEVELS:
        out.append((f"plinko-{levels}", "plinko", {"levels": levels},
                    lambda stream, n=levels: om.plinko_outcome(stream, n)))
    for count in SLOT_REEL_COUNTS:
        reels = slot_reels(count)
        out.append((f"slot-{count}", "slot", {"reels": reels},
                    lambda stream, r=reels: om.slot_outcome(stream, r)))
    return out


def write_packages(out: Path):
    directory = out / "packages"
    directory.mkdir(parents=True, exist_ok=True)
    args = []
    for gdp_id, mapper, parameters, _ in games():
        doc = make_packages.metadata(gdp_id, mapper, parameters)
        data = packages_tar.gzip_of(packages_tar.tar_of(make_packages.signed(doc)))
        (directory / f"{gdp_id}.tar.gz").write_bytes(data)
        args.append(f"--gdp packages/{gdp_id}.tar.gz\n")
    (out / "gdp_args.txt").write_text("".join(args), encoding="utf-8")


def issue(rng: random.Random, serial: int, game) -> om.IssuedBet:
    gdp_id, _, _, outcome = game
    server_seed = rng.randbytes(32)
    client_seed = rng.randbytes(rng.choice([16, 32])) if rng.random() < 0.5 else None
    commitment = om.Commitment(
        session_id=f"session-{rng.randrange(10**8):08d}",
        bet_nonce=rng.getrandbits(64),
        stake=f"{rng.randrange(1, 10**6) / 100:.2f}",
        gdp_id=gdp_id,
        rng_id=om.STREAM_LABEL.decode(),
        rng_params_commit=rng.randbytes(32),
        server_seed_commit=om.sha256(server_seed),
        client_seed=client_seed,
        beacon_plan_id=f"beacon-plan-{rng.randrange(1000):03d}",
        timestamp_ms=1_760_000_000_000 + serial * 250,
    )
    names = rng.sample(BEACON_NAMES, rng.randint(1, 3))
    beacons = [(name, rng.randbytes(32)) for name in names]
    # A proof of random siblings on random sides; its root is whatever they give,
    # the inclusion proof of this leaf in some operator's tree.
    proof = [(rng.randbytes(32), rng.choice(["left", "right"]))
             for _ in range(rng.randint(0, 20))]
    root = om.walk_proof(commitment.leaf(), proof)
    payout = f"{rng.randrange(0, 10**6) / 100:.2f}"
    return om.issue_bet(BET_ID_MARK, commitment, server_seed, beacons, proof, root, outcome,
                        payout)


LAYOUTS = ("usual", "extra", "swapped", "spaced")


def line_text(receipt: dict, transcript: dict, layout: str, serial: int) -> str:
    """One line holding the two documents, laid out as |layout| says: "usual"
    {"receipt":…,"transcript":…}; "extra" adds two short members after them, as an
    operator's export with an id and a timestamp does; "swapped" puts the
    transcript first; "spaced" has blanks around every member."""
    if layout == "swapped":
        return json.dumps({"transcript": transcript, "receipt": receipt}, separators=(",", ":"))
    if layout == "spaced":
        return ("{ \"receipt\" : " + json.dumps(receipt, separators=(",", ":")) +
                " ,  \"transcript\" : " + json.dumps(transcript, separators=(",", ":")) + " }")
    line = {"receipt": receipt, "transcript": transcript}
    if layout == "extra":
        line.update({"export_id": f"x-{serial:08d}", "settled_at": 1_700_000_000 + serial})
    return json.dumps(line, separators=(",", ":"))


def line_template(bet: om.IssuedBet, serial: int, layout: str = "usual") -> list:
    receipt = bet.receipt(root_index=serial, operator_sig=f"ed25519:{serial:08x}" + "ab" * 16)
    transcript = bet.transcript(operator_sig=f"ed25519:{serial:08x}" + "cd" * 16)
    text = line_text(receipt, transcript, layout, serial)
    parts = text.split(BET_ID_MARK)
    assert len(parts) == 3, "the bet id appears once in each document"
    return parts


def write_whole_trees(out: Path, rng: random.Random, low: int, high: int):
    """One shuffled tree of 2^k bets for each k in [low, high]."""
    mix = games()
    issued = [issue(rng, i, mix[i % len(mix)]) for i in range(4 * len(mix))]
    serial = 0
    with open(out / "bets.jsonl", "w", encoding="utf-8", newline="\n") as lines:
        for k in range(low, high + 1):
            size = 1 << k
            commitments = []
            for i in range(size):
                bet = issued[i % len(issued)]
                commitments.append(dataclasses.replace(
                    bet.commitment, timestamp_ms=bet.commitment.timestamp_ms + 1000 * (i + 1)))
            tree = om.DenseTree([c.leaf() for c in commitments])
            order = list(range(size))
            rng.shuffle(order)
            chunk = []
            for i in order:
                bet = dataclasses.replace(issued[i % len(issued)], bet_id=f"bet-{serial:010d}",
                                          commitment=commitments[i], proof=tree.proof(i),
                                          root=tree.root)
                receipt = bet.receipt(root_index=k,
                                      operator_sig=f"ed25519:{serial:08x}" + "ab" * 16)
                transcript = bet.transcript(operator_sig=f"ed25519:{serial:08x}" + "cd" * 16)
                chunk.append(json.dumps({"receipt": receipt, "transcript": transcript},
                                        separators=(",", ":")) + "\n")
                serial += 1
                if len(chunk) == 4096:
                    lines.write("".join(chunk))
                    chunk.clear()
            lines.write("".join(chunk))


def tree_range(text: str):
    low, _, high = text.partition("-")
    try:
        low, high = int(low), int(high or low)
    except ValueError:
        raise argparse.ArgumentTypeError("give LOW-HIGH, e.g. 10-20") from None
    if not 1 <= low <= high <= 24:
        raise argparse.ArgumentTypeError("trees of 2^1 to 2^24 bets, LOW no more than HIGH")
    return low, high


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", type=Path, metavar="OUT_DIR",
                        help="the directory to write into (made if missing)")
    parser.add_argument("--bets", type=int, default=10_000, metavar="N",
                        help="lines of bets.jsonl (default 10000)")
    parser.add_argument("--distinct", type=int, default=4096, metavar="D",
                        help="distinct bets issued; line i repeats bet i %% D under its own "
                        "bet id (default 4096)")
    parser.add_argument("--seed", default="zt corpus", metavar="TEXT",
                        help="seed of the random choices: the same seed writes the same files "
                        "(default 'zt corpus')")
    parser.add_argument("--quiet", action="store_true",
                        help="do not say what was written")
    parser.add_argument("--layout", choices=LAYOUTS, default="usual",
                        help="how a line holds its two documents: usual "
                        "{\"receipt\":…,\"transcript\":…}, extra (two short members after "
                        "them), swapped (the transcript first) or spaced (blanks around the "
                        "members); the same bets whatever the layout (default usual)")
    parser.add_argument("--whole-trees", type=tree_range, metavar="LOW-HIGH",
                        help="every bet of trees of 2^LOW to 2^HIGH bets, shuffled")
    options = parser.parse_args()
    if options.bets < 0 or options.distinct < 1:
        parser.error("--bets must be at least 0 and --distinct at least 1")

    options.out.mkdir(parents=True, exist_ok=True)
    write_packages(options.out)
    rng = random.Random(options.seed)
    if options.whole_trees:
        write_whole_trees(options.out, rng, *options.whole_trees)
        return
    mix = games()
    distinct = min(options.distinct, max(options.bets, 1))
    templates = [line_template(issue(rng, i, mix[i % len(mix)]), i, options.layout)
                 for i in range(distinct)]

    with open(options.out / "bets.jsonl", "w", encoding="utf-8", newline="\n") as out:
        chunk = []
        for i in range(options.bets):
            head, middle, tail = templates[i % distinct]
            bet_id = f"bet-{i:010d}"
            chunk.append(f"{head}{bet_id}{middle}{bet_id}{tail}\n")
            if len(chunk) == 4096:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))
    if not options.quiet:
        print(written_report(options.out, options.bets, len(mix)))


def written_report(out: Path, bets: int, packages: int) -> str:
    """What was written, and the command that verifies it."""
    size = (out / "bets.jsonl").stat().st_size
    return (f"wrote {bets} bets ({size / 1e6:.1f} MB) to {out / 'bets.jsonl'} and {packages} "
            f"signed packages to {out / 'packages'}\n"
            f"verify them with:  cd {out} && zt-verify batch bets.jsonl "
            "$(cat gdp_args.txt)")


if __name__ == "__main__":
    main()
