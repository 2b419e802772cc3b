// run_unit_tests.mjs: runs every unit test program of the wasm build (the wasm
// preset's unit-tests/) under Node's WASI, the generated fixtures visible as
// /fixtures, and prints "N passed, N failed", counting programs.
//
//   node tests/js/run_unit_tests.mjs UNIT_TESTS_DIR FIXTURES_DIR
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const [testsDir, fixturesDir] = process.argv.slice(2);
if (!testsDir || !fixturesDir) {
  console.error("usage: node tests/js/run_unit_tests.mjs UNIT_TESTS_DIR FIXTURES_DIR");
  process.exit(2);
}
const runWasi = path.join(path.dirname(fileURLToPath(import.meta.url)), "run_wasi.mjs");
const programs = readdirSync(testsDir).filter((name) => name.endsWith(".wasm")).sort();
let passed = 0;
let failed = 0;
for (const program of programs) {
  const run = spawnSync(process.execPath, ["--no-warnings", runWasi, "--map",
    `/fixtures=${fixturesDir}`, path.join(testsDir, program)], { encoding: "utf8" });
  const summary = run.stdout.split("\n").filter((line) => /^\[ {2}(PASSED|FAILED) {2}\]/.test(line));
  if (run.status === 0) {
    passed++;
    console.log(`ok ${program}: ${summary.join(" ")}`);
  } else {
    failed++;
    console.log(`FAIL ${program} (exit status ${run.status})\n${run.stdout}${run.stderr}`);
  }
}
if (programs.length === 0) console.log(`no unit test programs in ${testsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed || programs.length === 0 ? 1 : 0;
