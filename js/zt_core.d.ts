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

export interface SignerOptions {
  /**
   * Ed25519 public keys you trust, 64 hexadecimal digits each. The package must
   * be signed by one of them; an empty array accepts any signer.
   */
  signers?: string[];
}

/** A package as inspectPackage describes it (the library's JSON object). */
export interface Inspection {
  code: number;
  message: string | null;
  registers: boolean;
  registration_error: string | null;
  signer_pinned: boolean | null;
  id: string | null;
  version: string | null;
  name: string | null;
  description: string | null;
  mapper: string | null;
  parameters: unknown;
  mapping_sha256: string | null;
  signer_ed25519: string | null;
  signed: boolean | null;
  signature_file: string | null;
  artifact: { name: string; kind: string; size: number; sha256: string } | null;
  [member: string]: unknown;
}

/** One check of an explanation. */
export interface ExplainedCheck {
  name: string;
  title: string;
  status: "passed" | "failed" | "not_run" | "not_checked";
  values: Record<string, unknown>;
  steps: unknown[];
  notes: unknown[];
  [member: string]: unknown;
}

/** A bet as explainBet describes it (the library's JSON object). */
export interface Explanation {
  verdict: "verified" | "failed" | "unregistered" | "error";
  code: number;
  stage: null | "input" | "receipt" | "transcript" | "verification";
  message: string | null;
  failed_check: string | null;
  bet_id: string | null;
  gdp_id: string | null;
  outcome_checked: boolean;
  not_checked: string[];
  checks: ExplainedCheck[];
  [member: string]: unknown;
}

export interface LinesOptions {
  /** The number of the first line (1 by default). */
  firstLineNumber?: number;
  /** Also give each line's result object as the command-line tool writes it. */
  resultsJson?: boolean;
  /** Also give each failed line's tab-separated row as the tool writes it. */
  failureRows?: boolean;
}

/** The verdict on one line of verifyLines. Absent texts are null. */
export interface LineResult {
  lineNumber: number;
  lineOffset: number;
  lineSize: number;
  /** -1 blank, 0 verified, 1 not UTF-8, 2 did not decode, 3 failed a check, 4 no mapper. */
  code: number;
  /** For codes 3 and 4 the index of the first failing check, else -1. */
  failedCheck: number;
  outcomeChecked: boolean;
  message: string | null;
  betId: string | null;
  name: string | null;
  positionsIn: string | null;
  sessionId: string | null;
  betNonce: bigint | null;
  betLeaf: string | null;
  resultsJson: string | null;
  failureRow: string | null;
}

/** A new, independent verifier with an empty game registry. */
export declare function loadVerifier(options?: LoadOptions): Promise<Verifier>;

/** One instance of the library, with its own registry of games. */
export declare class Verifier {
  private constructor();
  /** Verifies one bet from its receipt and settlement transcript. */
  verifyBet(receipt: Text | null, transcript: Text | null): Result;
  /**
   * Registers a game definition package (tar, gzip-compressed or not); with
   * options.signers only when one of those keys signed it (code 5 otherwise).
   */
  registerPackage(bytes: Uint8Array | ArrayBuffer | null, options?: SignerOptions): Result;
  /** What a package claims and whether it would register; registers nothing. */
  inspectPackage(
    bytes: Uint8Array | ArrayBuffer | null,
    options?: SignerOptions,
  ): Result & { inspection: Inspection | null };
  /** Every check of one bet with the values recomputed and reported. */
  explainBet(
    receipt: Text | null,
    transcript: Text | null,
  ): Result & { explanation: Explanation | null };
  /** Verifies every line of a JSON Lines text, in order. */
  verifyLines(text: Text, options?: LinesOptions): Result & { lines: LineResult[] | null };
  /** Binds a mapper that accepts every outcome to the game id. */
  registerNoop(gdpId: Text | null): Result;
}
