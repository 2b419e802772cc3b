// package.test.mjs: the JavaScript package in Node, on every bundled example and
// on the C interface's argument rules, through node:test.
//
//   ZT_JS_PACKAGE=build/wasm/js-package node --test tests/js/package.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const examples = path.join(here, "..", "..", "examples");
const packageDir = process.env.ZT_JS_PACKAGE;
const { loadVerifier, Code } = await import(
  pathToFileURL(path.join(packageDir, "zt_core.js")).href
);

const example = (name) => readFileSync(path.join(examples, name));

// expected.tsv: name, the command-line tool's exit code, message. The tool exits
// with 4 for a game without a mapper, where the C interface returns 3.
const expectations = readFileSync(path.join(examples, "expected.tsv"), "utf8")
  .trimEnd()
  .split("\n")
  .map((line) => {
    const [name, exit, message] = line.split("\t");
    return { name, code: exit === "4" ? Code.CHECK_FAILED : Number(exit), message: message || null };
  });

async function verifierWithExampleGames() {
  const verifier = await loadVerifier();
  for (const result of [
    verifier.registerPackage(example("plinko-classic.tar.gz")),
    verifier.registerPackage(new Uint8Array(example("slot-3x5.tar")).buffer),
    verifier.registerNoop("dice-noop"),
  ]) {
    assert.deepEqual(result, { code: 0, message: null });
  }
  return verifier;
}

test("every bundled example gets its verdict and message, from bytes and from text", async () => {
  const verifier = await verifierWithExampleGames();
  assert.ok(expectations.length >= 12);
  for (const { name, code, message } of expectations) {
    const receipt = example(`${name}.receipt.json`);
    const transcript = example(`${name}.transcript.json`);
    assert.deepEqual(verifier.verifyBet(receipt, transcript), { code, message }, name);
    assert.deepEqual(
      verifier.verifyBet(receipt.toString("utf8"), transcript.toString("utf8")),
      { code, message },
      name,
    );
  }
});

test("the argument rules and messages of the C interface", async () => {
  const verifier = await verifierWithExampleGames();
  const receipt = example("plinko-1.receipt.json");
  const transcript = example("plinko-1.transcript.json");
  const cases = [
    [verifier.verifyBet(null, transcript), 1, "null pointer received"],
    [verifier.verifyBet("{", null), 1, "null pointer received"],
    [verifier.verifyBet(new Uint8Array([0x7b, 0xff, 0x7d]), transcript), 1,
      "input bytes are not valid UTF-8"],
    [verifier.verifyBet("{} x", transcript), 2, /^failed to parse receipt: .* at line 1 column \d+$/],
    [verifier.verifyBet(receipt, "[]"), 2, /^failed to parse transcript: /],
    [verifier.verifyBet(receipt, example("slot-1.transcript.json")), 3,
      "settlement transcript references different bet id"],
    [verifier.registerPackage(new Uint8Array(0)), 1, "package pointer is null or length is zero"],
    [verifier.registerPackage(null), 1, "package pointer is null or length is zero"],
    [verifier.registerPackage(new Uint8Array([1, 2, 3])), 2, /^failed to load GDP package: /],
    [verifier.registerNoop(null), 1, "null pointer received"],
    [verifier.registerNoop(""), 0, null],
  ];
  for (const [result, code, message] of cases) {
    assert.equal(result.code, code, JSON.stringify(result));
    if (message instanceof RegExp) assert.match(result.message, message);
    else assert.equal(result.message, message);
  }
  // Text is read up to its first NUL, as the C interface reads it.
  const cut = new Uint8Array([...receipt, 0, ...new TextEncoder().encode("trailing")]);
  assert.deepEqual(verifier.verifyBet(cut, transcript), { code: 0, message: null });
  // A message that would hold a NUL is not kept: the code alone reports the failure.
  const nul = verifier.verifyBet(
    receipt.toString("utf8").replace('"position": "right"', '"position": "a\\u0000b"'),
    transcript,
  );
  assert.equal(nul.code, 2);
  assert.equal(nul.message, null);
  assert.throws(() => verifier.verifyBet(42, transcript), TypeError);
  assert.deepEqual(verifier.verifyBet(receipt, transcript), { code: 0, message: null });
});

test("verifiers are independent: each has its own registry", async () => {
  const withGames = await verifierWithExampleGames();
  const empty = await loadVerifier({ wasm: readFileSync(path.join(packageDir, "zt_core.wasm")) });
  const receipt = example("slot-1.receipt.json");
  const transcript = example("slot-1.transcript.json");
  assert.deepEqual(withGames.verifyBet(receipt, transcript), { code: 0, message: null });
  assert.deepEqual(empty.verifyBet(receipt, transcript), {
    code: 3,
    message: "deterministic mapping verification not yet implemented for GDP slot-3x5",
  });
});

test("documents nested to the decoders' limit fit the module's stack", async () => {
  const verifier = await verifierWithExampleGames();
  const transcript = example("plinko-1.transcript.json");
  for (const depth of [126, 127, 128, 5000]) {
    const nested = `{"x": ${"[".repeat(depth)}${"]".repeat(depth)}}`;
    const { code, message } = verifier.verifyBet(nested, transcript);
    assert.equal(code, 2, `depth ${depth}`);
    assert.match(message, /^failed to parse receipt: /, `depth ${depth}`);
  }
});

const signer = readFileSync(path.join(examples, "signer.hex"), "utf8").trim();

test("registering against pinned signers", async () => {
  const receipt = example("plinko-1.receipt.json");
  const transcript = example("plinko-1.transcript.json");
  const other = "ab".repeat(32);
  const cases = [
    [[other], 5, `package is signed by ${signer}, which is not a pinned signer`],
    [["xyz"], 1, "signer key 0 is not an Ed25519 public key of 64 hexadecimal digits"],
    [[other, signer.toUpperCase()], 0, null],
    [[], 0, null],
  ];
  for (const [signers, code, message] of cases) {
    const verifier = await loadVerifier();
    const result = verifier.registerPackage(example("plinko-classic.tar.gz"), { signers });
    assert.deepEqual(result, { code, message }, JSON.stringify(signers));
    // A refused package is not registered.
    assert.equal(verifier.verifyBet(receipt, transcript).code, code === 0 ? 0 : 3);
  }
  const verifier = await loadVerifier();
  assert.throws(() => verifier.registerPackage(example("slot-3x5.tar"), { signers: [1] }),
    TypeError);
});

test("inspecting a package registers nothing", async () => {
  const verifier = await loadVerifier();
  const pinned = verifier.inspectPackage(example("slot-3x5.tar"), { signers: [signer] });
  assert.equal(pinned.code, 0);
  assert.equal(pinned.message, null);
  assert.equal(pinned.inspection.id, "slot-3x5");
  assert.equal(pinned.inspection.mapper, "slot");
  assert.equal(pinned.inspection.signer_ed25519, signer);
  assert.equal(pinned.inspection.signer_pinned, true);
  assert.equal(pinned.inspection.registers, true);
  const refused = verifier.inspectPackage(example("slot-3x5.tar"), { signers: ["ab".repeat(32)] });
  assert.equal(refused.inspection.code, 5);
  assert.equal(refused.inspection.signer_pinned, false);
  const garbage = verifier.inspectPackage(new Uint8Array([1, 2, 3]));
  assert.equal(garbage.inspection.registers, false);
  assert.match(garbage.inspection.registration_error, /^failed to load GDP package: /);
  assert.deepEqual(verifier.inspectPackage(null),
    { code: 1, message: "package pointer is null or length is zero", inspection: null });
  const { code, message } = verifier.verifyBet(example("slot-1.receipt.json"),
    example("slot-1.transcript.json"));
  assert.deepEqual([code, message],
    [3, "deterministic mapping verification not yet implemented for GDP slot-3x5"]);
});

test("every example explained, with the verdict and message of verifyBet", async () => {
  const verifier = await verifierWithExampleGames();
  for (const { name, code, message } of expectations) {
    const receipt = example(`${name}.receipt.json`);
    const transcript = example(`${name}.transcript.json`);
    const result = verifier.explainBet(receipt, transcript);
    assert.equal(result.code, 0, name);
    assert.equal(result.message, null, name);
    const { explanation } = result;
    assert.equal(explanation.message, message, name);
    assert.equal(explanation.verdict,
      code === 0 ? "verified" : name === "unregistered-game" ? "unregistered" : "failed", name);
    assert.equal(explanation.checks.length, 9, name);
    const failed = explanation.checks.filter((check) => check.status === "failed");
    assert.deepEqual(failed.map((check) => check.name),
      explanation.failed_check === null ? [] : [explanation.failed_check], name);
  }
  assert.deepEqual(verifier.explainBet(null, "{}"),
    { code: 1, message: "null pointer received", explanation: null });
});

test("verifying JSON Lines gives each line the verdict of verifyBet", async () => {
  const verifier = await verifierWithExampleGames();
  const batch = example("batch.jsonl");
  const { code, message, lines } = verifier.verifyLines(batch, { failureRows: true });
  assert.equal(code, 0);
  assert.equal(message, null);
  const byName = new Map(expectations.map((row) => [row.name, row]));
  assert.equal(lines.length, expectations.length);
  for (const line of lines) {
    const expected = byName.get(line.name);
    assert.ok(expected, line.name);
    // Lines report a game without a mapper as 4 where verifyBet says 3.
    assert.equal(line.code, expected.name === "unregistered-game" ? 4 : expected.code, line.name);
    assert.equal(line.message, expected.message, line.name);
    assert.equal(line.failureRow === null, line.code === 0, line.name);
    const text = batch.subarray(line.lineOffset, line.lineOffset + line.lineSize);
    assert.equal(JSON.parse(text).name, line.name);
  }
  assert.equal(typeof lines[0].betNonce, "bigint");

  const blankFirst = verifier.verifyLines(`\n${batch.toString("utf8")}`,
    { firstLineNumber: 10, resultsJson: true });
  assert.equal(blankFirst.lines[0].code, -1);
  assert.deepEqual(blankFirst.lines.map((line) => line.lineNumber).slice(0, 3), [10, 11, 12]);
  assert.equal(JSON.parse(blankFirst.lines[1].resultsJson).verdict, "verified");
  assert.deepEqual(verifier.verifyLines("").lines, []);
});
