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
   * whatever was registered under its id. Returns {code, message}.
   *
   * A valid signature only proves the package was signed by the key inside it.
   * With |options.signers|, an array of Ed25519 public keys (64 hexadecimal
   * digits each) you trust, the package registers only when one of them signed
   * it (code 5 otherwise); an empty array accepts any signer.
   */
  registerPackage(bytes, options = {}) {
    return this.#call((arena) => {
      const [pointer, length] = arena.bytes(bytes);
      if (options.signers === undefined) {
        return this.#exports.zt_core_register_gdp_package(pointer, length);
      }
      const [signers, count] = arena.texts(options.signers);
      return this.#exports.zt_core_register_gdp_package_pinned(pointer, length, signers, count);
    });
  }

  /**
   * inspectPackage: what the package |bytes| claims and whether it would
   * register (against |options.signers| when given), without registering it.
   * Returns {code, message, inspection}: code 0 with the library's inspection
   * as an object (id, version, mapper, signer_ed25519, registers,
   * registration_error, signer_pinned, artifact, ...), else code 1 and the
   * message with inspection null. Text in it is the package's: escape it
   * before showing it.
   */
  inspectPackage(bytes, options = {}) {
    return this.#call((arena) => {
      const [pointer, length] = arena.bytes(bytes);
      const [signers, count] = arena.texts(options.signers ?? []);
      const out = arena.pointerSlot();
      const code = this.#exports.zt_core_inspect_package(pointer, length, signers, count, out);
      return { code, inspection: this.#takeJson(arena.readPointer(out)) };
    });
  }

  /**
   * explainBet: every check of the bet, in order, with the values recomputed
   * and reported. Returns {code, message, explanation}: code 0 with the
   * library's explanation as an object (verdict, code, stage, message,
   * failed_check, bet_id, gdp_id, outcome_checked, not_checked, checks), whatever
   * the bet's verdict; code 1 for a missing argument, explanation null. Text in
   * it is the documents': escape it before showing it.
   */
  explainBet(receipt, transcript) {
    return this.#call((arena) => {
      const out = arena.pointerSlot();
      const code = this.#exports.zt_core_explain_bet(arena.text(receipt), arena.text(transcript),
                                                     out);
      return { code, explanation: this.#takeJson(arena.readPointer(out)) };
    });
  }

  /**
   * verifyLines: verifies every line of |text| (JSON Lines: one object per line
   * with "receipt" and "transcript", and an optional "name"), in order.
   * |options.firstLineNumber| numbers the first line (1 by default);
   * |options.resultsJson| and |options.failureRows| also ask for each line's
   * result object and failure row as the command-line tool writes them.
   * Returns {code, message, lines}: code 0 with one entry per line (blank lines
   * included, with code -1), each {lineNumber, lineOffset, lineSize, code,
   * failedCheck, outcomeChecked, message, betId, name, positionsIn, sessionId,
   * betNonce, betLeaf, resultsJson, failureRow}; absent texts are null,
   * betNonce is a BigInt or null.
   */
  verifyLines(text, options = {}) {
    return this.#call((arena) => {
      const [pointer, length] = arena.bytes(text ?? new Uint8Array(0));
      const flags = (options.resultsJson ? LINES_RESULTS_JSON : 0) |
        (options.failureRows ? LINES_FAILURE_ROWS : 0);
      const out = arena.pointerSlot();
      const code = this.#exports.zt_core_verify_lines(
        pointer, length, BigInt(options.firstLineNumber ?? 1), flags, out);
      const lines = arena.readPointer(out);
      if (lines === 0) return { code, lines: null };
      try {
        return { code, lines: readLineResults(this.#exports, lines) };
      } finally {
        this.#exports.zt_core_free_lines(lines);
      }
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

  // #call: runs |body|, which returns the call's code, or an object with the
  // code and more, and adds the call's message.
  #call(body) {
    if (this.#stopped) throw this.#stopped;
    const arena = new Arena(this.#exports);
    try {
      const outcome = body(arena);
      const { code, ...rest } = typeof outcome === "number" ? { code: outcome } : outcome;
      return { code, message: this.#lastError(), ...rest };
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

  // #takeJson: the JSON text the library handed out at |pointer|, parsed, and
  // released; null for a NULL pointer.
  #takeJson(pointer) {
    if (pointer === 0) return null;
    try {
      return JSON.parse(readText(this.#exports, pointer));
    } finally {
      this.#exports.zt_core_free_text(pointer);
    }
  }
}

// Options of zt_core_verify_lines.
const LINES_RESULTS_JSON = 1;
const LINES_FAILURE_ROWS = 2;

// The layout of zt_core_line_result: fixed-width members, 176 bytes.
const LINE_RESULT_BYTES = 176;
const LINE_TEXT_SPANS = ["message", "betId", "name", "positionsIn", "sessionId", "betLeaf",
  "resultsJson", "failureRow"];

// readLineResults: the results of a zt_core_verify_lines call as plain objects.
function readLineResults(exports, lines) {
  const count = exports.zt_core_lines_count(lines);
  const results = exports.zt_core_lines_results(lines);
  const textStart = exports.zt_core_lines_text(lines);
  const view = new DataView(exports.memory.buffer);
  const memory = new Uint8Array(exports.memory.buffer);
  const span = (at) => {
    const offset = Number(view.getBigUint64(at, true));
    const size = Number(view.getBigUint64(at + 8, true));
    if (size === 0) return null;
    return decoder.decode(memory.subarray(textStart + offset, textStart + offset + size));
  };
  const out = [];
  for (let i = 0; i < count; i++) {
    const at = results + i * LINE_RESULT_BYTES;
    const entry = {
      lineNumber: Number(view.getBigUint64(at, true)),
      lineOffset: Number(view.getBigUint64(at + 8, true)),
      lineSize: Number(view.getBigUint64(at + 16, true)),
      code: view.getInt32(at + 32, true),
      failedCheck: view.getInt32(at + 36, true),
      outcomeChecked: view.getUint8(at + 40) === 1,
      betNonce: view.getUint8(at + 42) === 1 ? view.getBigUint64(at + 24, true) : null,
    };
    LINE_TEXT_SPANS.forEach((name, k) => {
      entry[name] = span(at + 48 + 16 * k);
    });
    out.push(entry);
  }
  return out;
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

  // texts: NUL-terminated copies of the strings |values| and an array of their
  // addresses, as [pointer to the array, count].
  texts(values) {
    if (!Array.isArray(values)) throw new TypeError("expected an array of strings");
    if (values.length === 0) return [0, 0];
    const pointers = values.map((value) => {
      if (typeof value !== "string") throw new TypeError("expected an array of strings");
      return this.text(value);
    });
    const array = this.#allocate(4 * pointers.length);
    const view = new DataView(this.#exports.memory.buffer);
    pointers.forEach((pointer, i) => view.setUint32(array + 4 * i, pointer, true));
    return [array, pointers.length];
  }

  // pointerSlot: room for one pointer the library writes (a char** or the like),
  // holding NULL until then.
  pointerSlot() {
    const slot = this.#allocate(4);
    new DataView(this.#exports.memory.buffer).setUint32(slot, 0, true);
    return slot;
  }

  readPointer(slot) {
    return new DataView(this.#exports.memory.buffer).getUint32(slot, true);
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
