// run_wasi.mjs: runs a WASI program of the wasm build (a unit test, the
// equivalence driver) in Node and exits with its exit status. Each --map makes a
// host folder visible to the program under a path of its own; nothing else is.
//
//   node tests/js/run_wasi.mjs [--map GUEST_PATH=HOST_FOLDER]... PROGRAM.wasm [ARGUMENT...]
import { readFile } from "node:fs/promises";
import path from "node:path";
import { WASI } from "node:wasi";

const argv = process.argv.slice(2);
const preopens = {};
while (argv[0] === "--map") {
  const [guest, host] = argv[1].split("=");
  preopens[guest] = path.resolve(host);
  argv.splice(0, 2);
}
const [program, ...args] = argv;
const wasi = new WASI({
  version: "preview1",
  args: [path.basename(program), ...args],
  env: {},
  preopens,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
