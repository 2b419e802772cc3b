// run_wasi.mjs: runs a WASI program of the wasm build in Node, with the folder
// of its last argument (a file it reads) as its only visible folder.
//
//   node tests/js/run_wasi.mjs PROGRAM.wasm [ARGUMENT...] FILE
import { readFile } from "node:fs/promises";
import path from "node:path";
import { WASI } from "node:wasi";

const [program, ...args] = process.argv.slice(2);
const file = path.resolve(args.pop());
const wasi = new WASI({
  version: "preview1",
  args: [path.basename(program), ...args, `/files/${path.basename(file)}`],
  preopens: { "/files": path.dirname(file) },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
