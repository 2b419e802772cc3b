// npm_pack.test.mjs: `npm pack` makes a tarball that installs into a new project
// without the network, and a short script there verifies bets with it.
//
//   ZT_JS_PACKAGE=build/wasm/js-package node --test tests/js/npm_pack.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const examples = path.join(here, "..", "..", "examples");
const packageDir = path.resolve(process.env.ZT_JS_PACKAGE);

const npm = (args, cwd) =>
  execFileSync("npm", [...args, "--offline", "--no-audit", "--no-fund", "--loglevel=error"], {
    cwd,
    encoding: "utf8",
  });

const script = `
import { readFileSync } from "node:fs";
import { loadVerifier } from "zt-core";

const examples = process.argv[2];
const read = (name) => readFileSync(examples + "/" + name);
const verifier = await loadVerifier();
const registered = verifier.registerPackage(read("plinko-classic.tar.gz"));
const honest = verifier.verifyBet(read("plinko-1.receipt.json"), read("plinko-1.transcript.json"));
const tampered = verifier.verifyBet(read("broken-proof.receipt.json"),
                                    read("broken-proof.transcript.json"));
console.log(JSON.stringify({ registered, honest, tampered }));
`;

test("the packed tarball installs into a scratch project and verifies bets there", () => {
  const scratch = mkdtempSync(path.join(tmpdir(), "zt-core-npm-"));
  try {
    const packed = JSON.parse(npm(["pack", "--json", "--pack-destination", scratch], packageDir));
    const files = packed[0].files.map((file) => file.path).sort();
    assert.deepEqual(files, ["README.md", "package.json", "zt_core.d.ts", "zt_core.js", "zt_core.wasm"]);

    const project = path.join(scratch, "project");
    mkdirSync(project);
    writeFileSync(path.join(project, "package.json"),
      JSON.stringify({ name: "scratch", version: "1.0.0", type: "module", private: true }));
    npm(["install", path.join(scratch, packed[0].filename)], project);
    const installed = JSON.parse(
      readFileSync(path.join(project, "node_modules", "zt-core", "package.json"), "utf8"));
    assert.equal(installed.name, "zt-core");

    writeFileSync(path.join(project, "main.mjs"), script);
    const output = execFileSync("node", ["main.mjs", examples], { cwd: project, encoding: "utf8" });
    assert.deepEqual(JSON.parse(output), {
      registered: { code: 0, message: null },
      honest: { code: 0, message: null },
      tampered: { code: 3, message: "merkle proof failed to reconstruct reported root" },
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
