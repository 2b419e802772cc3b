// zt_core.js: the zt bet verifier for JavaScript, in browsers and in Node >= 18.
//
// The verifier is the library itself, compiled to WebAssembly (zt_core.wasm
// beside this file): every check and every message is the C interface's own.
// Nothing is fetched from the network except the .wasm file, and only when the
// page gives a URL for it.
//
//   import { loadVerifier } from "zt-core";
//   const verifier = await loadVerifier();
//   verifier.registerPackage(packageBytes);
//   const { code, message } = verifier.verifyBet(receiptText, transcriptText);

/** The result codes of the C interface. */
export const Code = Object.freeze({
  OK: 0,
  BAD_ARGUMENT: 1,
  DECODE_FAILED: 2,
  CHECK_FAILED: 3,
  NOT_REGISTERED: 4,
  SIGNER_REFUSED: 5,
});

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8");

// The WASI functions the module imports. The library reads no files, no clock
// and no environment, and writes nothing: these answer "nothing there".
const WASI_SUCCESS = 0;
const WASI_BAD_DESCRIPTOR = 8;

class LibraryStopped extends Error {
  constructor(detail) {
    super(`the verifier stopped after an internal fault (${detail}); load a new one`);
    this.name = "LibraryStopped";
  }
}

function wasiImports(getMemory) {
  const view = () => new DataView(getMemory().buffer);
  return {
    environ_sizes_get(countOut, sizeOut) {
      view().setUint32(countOut, 0, true);
      view().setUint32(sizeOut, 0, true);
      return WASI_SUCCESS;
    },
    environ_get() {
      return WASI_SUCCESS;
    },
    fd_write(fd, iovs, iovsLength, writtenOut) {
      // Nothing the library writes is shown; the bytes are counted as written.
      let written = 0;
      for (let i = 0; i < iovsLength; i++) written += view().getUint32(iovs + 8 * i + 4, true);
      view().setUint32(writtenOut, written, true);
      return WASI_SUCCESS;
    },
    fd_close() {
      return WASI_BAD_DESCRIPTOR;
    },
    fd_seek() {
      return WASI_BAD_DESCRIPTOR;
    },
    proc_exit(status) {
      throw new LibraryStopped(`exit status ${status}`);
    },
  };
}

// defaultWasmLocation: zt_core.wasm beside this module.
function defaultWasmLocation() {
  return new URL("./zt_core.wasm", import.meta.url);
}

async function readFileUrl(url) {
  const { readFile } = await import("node:fs/promises");
  return readFile(url);
}

// compile: a WebAssembly.Module from whatever form the module was given in.
async function compile(wasm) {
  if (wasm instanceof WebAssembly.Module) return wasm;
  if (wasm instanceof ArrayBuffer || ArrayBuffer.isView(wasm)) return WebAssembly.compile(wasm);
  if (typeof Response !== "undefined" && wasm instanceof Response) {
    return WebAssembly.compile(await wasm.arrayBuffer());
  }
  const url = wasm instanceof URL ? wasm : new URL(String(wasm), import.meta.url);
  if (url.protocol === "file:") return WebAssembly.compile(await readFileUrl(url));
  const response = await fetch(url);
  if (!response.ok) throw new Error(`could not load ${url}: HTTP ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

/**
 * loadVerifier: a new, independent verifier with an empty game registry.
 * |options.wasm| gives the module: a URL or path relative to this file, the
 * file's bytes, a fetch Response or a compiled WebAssembly.Module; by default
 * zt_core.wasm beside this file.
 */
export async function loadVerifier(options = {}) {
  const module = await compile(options.wasm ?? defaultWasmLocation());
  let memory = null;
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasiImports(() => memory),
  });
  memory = instance.exports.memory;
  instance.exports._initialize();
  return new Verifier(instance.exports);
}

/**
 * Verifier: one instance of the library. Its calls run one at a time, to the
 * end, on the thread that makes them; the last-error slot is read right after
 * each call, so every result carries its own message.
 */
export class Verifier {
  #exports;
  #stopped = null;

  constructor(exports) {
    this.#exports = exports;
  }

  /**
   * verifyBet: verifies the bet whose receipt and settlement transcript are
   * |receipt| and |transcript|, each a JSON text (string) or its bytes
   * (Uint8Array). Returns {code, message} exactly as zt_core_verify_bet gives
   * them: code 0 with message null when the bet verified.
   */
  verifyBet(receipt, transcript) {
    return this.#call((arena) =>
      this.#exports.zt_core_verify_bet(arena.text(receipt), arena.text(transcript)),
    );
  }

  /**
   * registerPackage: registers the game definition package |bytes| (a tar
   * archive, gzip-compressed or not, as Uint8Array or ArrayBuffer), replacing
   * whatever was registered under its id. Returns {code, message}. A valid
   * signature only proves the package was signed by the key inside it: use
   * registerPackagePinned to require a key you trust.
   */
  registerPackage(bytes) {
    return this.#call((arena) => {
      const [pointer, length] = arena.bytes(bytes);
      return this.#exports.zt_core_register_gdp_package(pointer, length);
    });
  }

  /**
   * registerNoop: binds a mapper that accepts every outcome to the game id
   * |gdpId|; bets of that game are then verified up to, but not including,
   * their outcome. Returns {code, message}.
   */
  registerNoop(gdpId) {
    return this.#call((arena) => this.#exports.zt_core_register_noop_mapper(arena.text(gdpId)));
  }

  #call(body) {
    if (this.#stopped) throw this.#stopped;
    const arena = new Arena(this.#exports);
    try {
      const code = body(arena);
      return { code, message: this.#lastError() };
    } catch (error) {
      if (error instanceof TypeError) throw error; // an argument of the wrong type
      // An internal fault (memory exhausted) ends the library, as it ends a
      // native process; this instance is not used again.
      this.#stopped = error instanceof LibraryStopped ? error : new LibraryStopped(String(error));
      throw this.#stopped;
    } finally {
      arena.release();
    }
  }

  #lastError() {
    return readText(this.#exports, this.#exports.zt_core_last_error_message());
  }
}

// readText: the NUL-terminated UTF-8 text at |pointer| in the module's memory, or
// null for a NULL pointer.
function readText(exports, pointer) {
  if (pointer === 0) return null;
  const memory = new Uint8Array(exports.memory.buffer);
  const end = memory.indexOf(0, pointer);
  return decoder.decode(memory.subarray(pointer, end));
}

// Arena: the arguments of one call, copied into the module's memory and freed
// after it.
class Arena {
  #exports;
  #pointers = [];

  constructor(exports) {
    this.#exports = exports;
  }

  // text: a NUL-terminated copy of |value| (string, Uint8Array or null); like the
  // C interface, the library reads bytes up to the first NUL.
  text(value) {
    if (value === null || value === undefined) return 0;
    const bytes = toBytes(value);
    const pointer = this.#allocate(bytes.length + 1);
    const memory = new Uint8Array(this.#exports.memory.buffer);
    memory.set(bytes, pointer);
    memory[pointer + bytes.length] = 0;
    return pointer;
  }

  // bytes: a copy of |value| (Uint8Array, ArrayBuffer or null) as [pointer, length].
  bytes(value) {
    if (value === null || value === undefined) return [0, 0];
    const bytes = toBytes(value);
    const pointer = this.#allocate(Math.max(bytes.length, 1));
    new Uint8Array(this.#exports.memory.buffer).set(bytes, pointer);
    return [pointer, bytes.length];
  }

  release() {
    for (const pointer of this.#pointers) this.#exports.free(pointer);
  }

  #allocate(size) {
    const pointer = this.#exports.malloc(size);
    if (pointer === 0) throw new LibraryStopped("out of memory");
    this.#pointers.push(pointer);
    return pointer;
  }
}

function toBytes(value) {
  if (typeof value === "string") return encoder.encode(value);
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) {
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }
  throw new TypeError("expected a string, a Uint8Array or an ArrayBuffer");
}
