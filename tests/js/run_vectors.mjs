// run_vectors.mjs: runs the conformance vectors through the JavaScript package,
// as scripts/run-vectors.py runs them through a shared library, and prints
// "N passed, N failed".
//
//   node tests/js/run_vectors.mjs PACKAGE_DIR [VECTORS_DIR]
//
// PACKAGE_DIR holds the package (zt_core.js and zt_core.wasm); VECTORS_DIR
// defaults to vectors/ of this repository. Cases run in the order of
// vectors/index.json on one verifier, as they do in one process natively.
// Exit status: 0 when every case passed, 1 when any failed, 2 on a usage error.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const FORMAT = "zt-core-vectors 1";

// shown: a message as printable ASCII, for the report; library text is data.
function shown(message) {
  if (message === null) return "NULL";
  return JSON.stringify(message).replace(/[^\x20-\x7e]/g, (c) => {
    return `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`;
  });
}

class Runner {
  constructor(verifier, vectors) {
    this.verifier = verifier;
    this.vectors = vectors;
  }

  // read: the bytes of a vector file, or null (a NULL pointer) for null.
  read(relative) {
    return relative === null ? null : readFileSync(path.join(this.vectors, relative));
  }

  call(step) {
    switch (step.call) {
      case "zt_core_verify_bet":
        return this.verifier.verifyBet(this.read(step.receipt), this.read(step.transcript));
      case "zt_core_register_noop_mapper":
        return this.verifier.registerNoop(step.gdp_id);
      case "zt_core_register_gdp_package":
        return this.verifier.registerPackage(this.read(step.package));
      default:
        throw new Error(`unknown call ${step.call}`);
    }
  }

  // run: null when |testCase| passed, otherwise what went wrong.
  run(testCase) {
    for (const step of testCase.setup) {
      const { code, message } = this.call(step);
      if (code !== 0) return `setup ${step.call} returned ${code}: ${shown(message)}`;
    }
    const { code, message } = this.call(testCase);
    if (code !== testCase.code || message !== testCase.message) {
      return `code ${code}, message ${shown(message)}; ` +
        `want code ${testCase.code}, message ${shown(testCase.message)}`;
    }
    return null;
  }
}

async function main(argv) {
  if (argv.length < 1 || argv.length > 2 || argv[0] === "-h" || argv[0] === "--help") {
    console.error("usage: node tests/js/run_vectors.mjs PACKAGE_DIR [VECTORS_DIR]");
    return 2;
  }
  const here = path.dirname(fileURLToPath(import.meta.url));
  const vectors = argv[1] ?? path.join(here, "..", "..", "vectors");
  const index = JSON.parse(readFileSync(path.join(vectors, "index.json"), "utf8"));
  if (index.format !== FORMAT) {
    console.error(`run_vectors: ${vectors}/index.json is not in the format "${FORMAT}"`);
    return 2;
  }
  const { loadVerifier } = await import(pathToFileURL(path.join(argv[0], "zt_core.js")).href);
  const runner = new Runner(await loadVerifier(), vectors);
  let passed = 0;
  let failed = 0;
  for (const testCase of index.cases) {
    const problem = runner.run(testCase);
    if (problem === null) {
      passed++;
    } else {
      failed++;
      console.log(`FAIL ${shown(testCase.name)}: ${problem}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

process.exitCode = await main(process.argv.slice(2));
