// js_throughput.mjs: the JavaScript package's figures on the benchmark corpus:
// module size, compile and instantiation time, and bets per second through
// verifyBet on one thread, for comparison with zt_throughput's native rate.
//
//   node bench/js_throughput.mjs [PACKAGE_DIR] [CORPUS_DIR] [--rounds R]
//
// PACKAGE_DIR defaults to build/wasm/js-package, CORPUS_DIR to the corpus the
// release build generates (build/release/bench/corpus).
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const roundsAt = args.indexOf("--rounds");
const rounds = roundsAt >= 0 ? Number(args.splice(roundsAt, 2)[1]) : 3;
const packageDir = args[0] ?? path.join(root, "build", "wasm", "js-package");
const corpusDir = args[1] ?? path.join(root, "build", "release", "bench", "corpus");

// member: the raw text of the object member |name| of a one-line record, as the
// library must see it (numbers beyond 2^53 survive no JSON.parse).
function member(line, name) {
  const start = line.indexOf(`"${name}":`) + name.length + 3;
  let depth = 0;
  let inString = false;
  for (let i = start; i < line.length; i++) {
    const c = line[i];
    if (inString) {
      if (c === "\\") i++;
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
    } else if (c === "{" || c === "[") {
      depth++;
    } else if ((c === "}" || c === "]") && --depth === 0) {
      return line.slice(start, i + 1);
    }
  }
  throw new Error(`no member ${name}`);
}

const wasm = readFileSync(path.join(packageDir, "zt_core.wasm"));
console.log(`zt_core.wasm: ${wasm.length} bytes, ${gzipSync(wasm, { level: 9 }).length} gzipped`);

const { loadVerifier } = await import(pathToFileURL(path.join(packageDir, "zt_core.js")).href);
let started = performance.now();
const module = await WebAssembly.compile(wasm);
const compiled = performance.now() - started;
started = performance.now();
const verifier = await loadVerifier({ wasm: module });
const instantiated = performance.now() - started;
started = performance.now();
await loadVerifier({ wasm });
const fromBytes = performance.now() - started;
console.log(`compile ${compiled.toFixed(1)} ms, instantiate ${instantiated.toFixed(1)} ms, ` +
  `both from bytes ${fromBytes.toFixed(1)} ms`);

const packages = readdirSync(path.join(corpusDir, "packages")).sort();
started = performance.now();
for (const name of packages) {
  const { code, message } = verifier.registerPackage(
    readFileSync(path.join(corpusDir, "packages", name)));
  if (code !== 0) throw new Error(`${name}: ${message}`);
}
const registration = (performance.now() - started) / packages.length;
console.log(`${packages.length} packages registered, ${(registration * 1000).toFixed(0)} µs each`);

const encoder = new TextEncoder();
const bets = readFileSync(path.join(corpusDir, "bets.jsonl"), "utf8").trimEnd().split("\n")
  .map((line) => [encoder.encode(member(line, "receipt")), encoder.encode(member(line, "transcript"))]);
for (const [receipt, transcript] of bets.slice(0, 100)) {
  const { code, message } = verifier.verifyBet(receipt, transcript);
  if (code !== 0) throw new Error(`a corpus bet failed: ${message}`);
}
// Wall time and the process's CPU time, as zt_throughput reports both: on a busy
// machine the CPU time is the steadier figure.
let best = Infinity;
let bestCpu = Infinity;
for (let round = 0; round < rounds; round++) {
  started = performance.now();
  const cpu = process.cpuUsage();
  for (const [receipt, transcript] of bets) verifier.verifyBet(receipt, transcript);
  const used = process.cpuUsage(cpu);
  best = Math.min(best, performance.now() - started);
  bestCpu = Math.min(bestCpu, (used.user + used.system) / 1000);
}
const perBet = (best * 1000) / bets.length;
const cpuPerBet = (bestCpu * 1000) / bets.length;
console.log(`verifyBet, ${bets.length} bets, best of ${rounds} rounds: ${perBet.toFixed(2)} µs ` +
  `(${cpuPerBet.toFixed(2)} CPU) per bet, ${Math.round(bets.length / (best / 1000))} bets/s ` +
  `on one thread`);
