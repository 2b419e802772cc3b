#!/usr/bin/env python3
"""Compares the native and the wasm build on generated cases: JSON number
reading, role names (Unicode lower case) and Ed25519 (point decoding and
signature verification). Both builds of equivalence_driver answer the same
cases; every answer must be the same. Prints "N passed, N failed".

    equivalence_test.py NATIVE_DRIVER WASM_DRIVER.wasm RUN_WASI.mjs
"""
import random
import subprocess
import sys
import tempfile
from pathlib import Path

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

P = 2**255 - 19
L = 2**252 + 27742317777372353535851937790883648493


def number_cases(rng):
    fixed = ["0", "-0", "-0.0", "0e400", "1e400", "-1e400", "1e-400", "5e-324", "2e-324",
             "2.4703282292062328e-324", "2.2250738585072011e-308", "1.7976931348623157e308",
             "1.7976931348623159e308", "18446744073709551615", "18446744073709551616",
             "-9223372036854775808", "-9223372036854775809", "9007199254740993", "0.1",
             "1" + "0" * 400, "0." + "0" * 330 + "1", "123456789012345678901234567890e-10"]
    cases = list(fixed)
    for _ in range(3000):
        sign = "-" if rng.random() < 0.3 else ""
        whole = str(rng.randrange(1, 10)) + "".join(rng.choices("0123456789", k=rng.randrange(20)))
        if rng.random() < 0.3:
            cases.append(sign + whole)
            continue
        fraction = "." + "".join(rng.choices("0123456789", k=rng.randrange(1, 25)))
        exponent = rng.choice(["e", "E"]) + rng.choice(["", "+", "-"]) + str(rng.randrange(400))
        cases.append(sign + whole + (fraction if rng.random() < 0.7 else "") +
                     (exponent if rng.random() < 0.8 else ""))
    return [f"number {token}" for token in cases]


# Letters whose lower case is special: final sigma, dotted capital I, sharp s,
# title-case digraphs, letters outside the BMP, combining marks and punctuation.
ROLE_LETTERS = ("AZaz09._- ΣΣσΟΑİIıẞßǅǄǈΆΐΫ\u0307\u0301ΩℵⅫⅻⓐⒶＡ𐐀𐐨𝐀🀄Ꭰꭰ\u00a0Ǆ·") + "ЁЯѢ"


def role_cases(rng):
    cases = []
    for _ in range(1500):
        text = "".join(rng.choices(ROLE_LETTERS, k=rng.randrange(1, 12)))
        data = bytearray(text.encode("utf-8"))
        if rng.random() < 0.15:  # invalid UTF-8 somewhere
            data.insert(rng.randrange(len(data) + 1), rng.choice([0x80, 0xC0, 0xED, 0xF5, 0xFF]))
        cases.append(data)
    return [f"role {bytes(data).hex() or '-'}" for data in cases]


def encode_point_y(y, sign):
    return (y | (sign << 255)).to_bytes(32, "little")


def ed25519_cases(rng):
    cases = []
    for _ in range(150):
        private = Ed25519PrivateKey.from_private_bytes(rng.randbytes(32))
        key = private.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
        message = rng.randbytes(rng.randrange(0, 200))
        signature = private.sign(message)
        cases.append((key, signature, message))
        flipped = bytearray(signature)
        flipped[rng.randrange(64)] ^= 1 << rng.randrange(8)
        cases.append((key, bytes(flipped), message))
        cases.append((key, signature, message + b"x"))
        s = int.from_bytes(signature[32:], "little")
        cases.append((key, signature[:32] + ((s + L) % 2**256).to_bytes(32, "little"), message))
    # Keys at the edges of point decoding: the identity either sign, y = 0,
    # y = p - 1, y beyond p (not reduced), and random bytes.
    edge_keys = [encode_point_y(1, 0), encode_point_y(1, 1), encode_point_y(0, 0),
                 encode_point_y(0, 1), encode_point_y(P - 1, 0), encode_point_y(P - 1, 1),
                 encode_point_y(P, 0), encode_point_y(P + 1, 1), encode_point_y(2**255 - 1, 0)]
    edge_keys += [rng.randbytes(32) for _ in range(200)]
    for key in edge_keys:
        cases.append((key, rng.randbytes(64), rng.randbytes(8)))
        cases.append((key, bytes(32) + bytes(32), b""))
    return [f"ed25519 {k.hex()} {s.hex()} {m.hex() or '-'}" for k, s, m in cases]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    native, wasm, run_wasi = argv[1:]
    rng = random.Random(20261211)
    cases = number_cases(rng) + role_cases(rng) + ed25519_cases(rng)
    with tempfile.TemporaryDirectory() as folder:
        cases_file = Path(folder) / "cases.txt"
        cases_file.write_text("\n".join(cases) + "\n", encoding="utf-8")
        native_answers = subprocess.run([native, cases_file], check=True, capture_output=True,
                                        text=True).stdout.splitlines()
        wasm_answers = subprocess.run(["node", "--no-warnings", run_wasi, "--map", f"/cases={folder}",
                                       wasm, "/cases/cases.txt"],
                                      check=True, capture_output=True, text=True).stdout.splitlines()
    if len(native_answers) != len(cases) or len(wasm_answers) != len(cases):
        print(f"answers: {len(native_answers)} native, {len(wasm_answers)} wasm, "
              f"for {len(cases)} cases")
        return 1
    passed = failed = 0
    for case, native_answer, wasm_answer in zip(cases, native_answers, wasm_answers):
        if native_answer == wasm_answer and native_answer != "bad case":
            passed += 1
        else:
            failed += 1
            if failed <= 20:
                print(f"FAIL {case!r}: native {native_answer!r}, wasm {wasm_answer!r}")
    kinds = {kind: sum(1 for a, c in zip(native_answers, cases) if c.startswith(kind))
             for kind in ("number", "role", "ed25519")}
    valid = sum(1 for a in native_answers if a.endswith(" valid"))
    print(f"cases: {kinds}; {valid} valid signatures")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
