// Type declarations of zt_core.js, the zt bet verifier as WebAssembly.

/** The result codes of the C interface. */
export declare const Code: Readonly<{
  OK: 0;
  BAD_ARGUMENT: 1;
  DECODE_FAILED: 2;
  CHECK_FAILED: 3;
  NOT_REGISTERED: 4;
  SIGNER_REFUSED: 5;
}>;

/** A JSON text, as a string or as its UTF-8 bytes. */
export type Text = string | Uint8Array;

/** What a call returned: the C interface's code and message, unchanged. */
export interface Result {
  /** 0 on success, else the C interface's failure code. */
  code: number;
  /** null on success, else the library's message (null also when it held a NUL). */
  message: string | null;
}

export interface LoadOptions {
  /**
   * The module: a URL or a path relative to zt_core.js, the bytes of
   * zt_core.wasm, a fetch Response, or a compiled WebAssembly.Module. By
   * default zt_core.wasm beside zt_core.js.
   */
  wasm?: URL | string | ArrayBuffer | ArrayBufferView | Response | WebAssembly.Module;
}

/** A new, independent verifier with an empty game registry. */
export declare function loadVerifier(options?: LoadOptions): Promise<Verifier>;

/** One instance of the library, with its own registry of games. */
export declare class Verifier {
  private constructor();
  /** Verifies one bet from its receipt and settlement transcript. */
  verifyBet(receipt: Text | null, transcript: Text | null): Result;
  /** Registers a game definition package (tar, gzip-compressed or not). */
  registerPackage(bytes: Uint8Array | ArrayBuffer | null): Result;
  /** Binds a mapper that accepts every outcome to the game id. */
  registerNoop(gdpId: Text | null): Result;
}
