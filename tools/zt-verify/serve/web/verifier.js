// The verifier behind the page, behind one small interface:
//   startVerifier(keys)                    -> the verifier, or { missing } saying why there is none
//   verifier.where                         -> where the checks run, in a player's words
//   verifier.explain(receipt, transcript)  -> the library's explanation of the bet
//   verifier.addPackage(bytes, { name })   -> { registered, gdpId, replaced, kept, code, message, signer }
//   verifier.removePackage(gdpId)
//   verifier.useTrustedKeys(keys)          -> every kept package registered again, pinned to |keys|
//   verifier.games()                       -> the games: { gdpId, mapper, parameters, signer, file,
//                                             loadedAt, fromServer, inUse, refusal }
// The verifier is the library itself compiled to WebAssembly, inlined in this
// file (zt_core.js above, and its module in ZT_CORE_WASM_GZIP_BASE64). It runs in
// this browser: the documents go nowhere. Packages the player adds are kept in
// the browser's storage; served by `zt-verify serve`, the page also takes that
// server's games (GET api/games and api/package). Every package is registered
// pinned to the trusted keys, the player's own after the server's, so the
// registry is always "the server's and the kept packages that the keys allow".

const PACKAGES_STORAGE = 'zt-verify.packages';

const fromBase64 = (text) => Uint8Array.from(atob(text), (character) => character.charCodeAt(0));

function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// serverGames: the games of the zt-verify program that served this page, as
// { name, addedAt, bytes } or, for a game without rules, { noop, addedAt }; none
// when the page was opened from disk or from another host.
async function serverGames() {
  if (!/^https?:$/.test(window.location.protocol)) return [];
  try {
    const listed = await fetch('api/games');
    if (!listed.ok || !(listed.headers.get('Content-Type') || '').startsWith('application/json')) return [];
    const { games } = await listed.json();
    if (!Array.isArray(games)) return [];
    const entries = [];
    for (const game of games) {
      const addedAt = Date.parse(game.loaded_at) || Date.now();
      if (game.mapper === 'noop') {
        entries.push({ noop: game.gdp_id, name: null, addedAt, fromServer: true });
        continue;
      }
      const fetched = await fetch(`api/package?id=${encodeURIComponent(game.gdp_id)}`);
      if (!fetched.ok) continue;
      entries.push({ name: game.file, addedAt, bytes: new Uint8Array(await fetched.arrayBuffer()), fromServer: true });
    }
    return entries;
  } catch (error) {
    return [];
  }
}

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// keptPackages: the packages added in this browser, oldest first, as
// { name, addedAt, bytes }; entries that do not read back are left out.
function keptPackages() {
  try {
    const kept = JSON.parse(window.localStorage.getItem(PACKAGES_STORAGE) || '[]');
    if (!Array.isArray(kept)) return [];
    return kept.filter((entry) => entry && typeof entry.name === 'string' && typeof entry.data === 'string'
      && Number.isSafeInteger(entry.addedAt))
      .map((entry) => ({ name: entry.name, addedAt: entry.addedAt, bytes: fromBase64(entry.data) }));
  } catch (error) {
    return [];
  }
}

function keepPackages(packages) {
  try {
    const kept = packages.map((entry) => ({ name: entry.name, addedAt: entry.addedAt, data: toBase64(entry.bytes) }));
    window.localStorage.setItem(PACKAGES_STORAGE, JSON.stringify(kept));
    return true;
  } catch (error) {
    return false;
  }
}

class BrowserVerifier {
  where = 'this browser, by the verifier built into this page (WebAssembly)';
  #module;
  #library = null;
  #server = [];  // the server's games, registered first
  #packages = [];  // the player's: { name, addedAt, bytes, inspection, inUse, refusal }
  #keys = [];

  constructor(module, server, packages) {
    this.#module = module;
    this.#server = server;
    this.#packages = packages;
  }

  // #register: a new library instance holding every package the keys allow, the
  // server's first, so the player's own take their place. A new instance is the
  // only way to take a package out of a registry.
  async #register() {
    const library = await loadVerifier({ wasm: this.#module });
    for (const entry of [...this.#server, ...this.#packages]) this.#registerInto(library, entry);
    // What is not a package at all (storage edited by hand) is dropped.
    this.#packages = this.#packages.filter((entry) => entry.inspection);
    this.#server = this.#server.filter((entry) => entry.inspection);
    this.#library = library;
  }

  #registerInto(library, entry) {
    if (entry.noop) {
      entry.inspection = { id: entry.noop, mapper: 'noop', parameters: null, signer_ed25519: null };
      entry.inUse = library.registerNoop(entry.noop).code === Code.OK;
      entry.refusal = null;
      return;
    }
    const signers = { signers: this.#keys };
    entry.inspection = library.inspectPackage(entry.bytes, signers).inspection;
    const result = library.registerPackage(entry.bytes, signers);
    entry.inUse = result.code === Code.OK;
    entry.refusal = entry.inUse ? null : result.message;
  }

  async useTrustedKeys(keys) {
    this.#keys = [...keys];
    await this.#register();
  }

  async explain(receipt, transcript) {
    const result = this.#library.explainBet(receipt, transcript);
    if (result.code !== Code.OK) throw new Error(result.message || `the verifier answered code ${result.code}`);
    return result.explanation;
  }

  // addPackage: checks the package and, when the trusted keys allow it, registers
  // it and keeps it in place of any kept package of the same game.
  async addPackage(bytes, { name }) {
    const inspected = this.#library.inspectPackage(bytes, { signers: this.#keys });
    const { inspection } = inspected;
    if (!inspection) return { registered: false, code: inspected.code, message: inspected.message, signer: null };
    if (inspection.code !== Code.OK) {
      return { registered: false, code: inspection.code, message: inspection.message, signer: inspection.signer_ed25519 };
    }
    const entry = { name, addedAt: Date.now(), bytes };
    this.#registerInto(this.#library, entry);
    const replaced = this.games().some((game) => game.gdpId === inspection.id);
    this.#packages = [...this.#packages.filter((kept) => kept.inspection.id !== inspection.id), entry];
    return {
      registered: entry.inUse, gdpId: inspection.id, replaced, code: Code.OK,
      message: entry.refusal, signer: inspection.signer_ed25519, kept: keepPackages(this.#packages),
    };
  }

  async removePackage(gdpId) {
    this.#packages = this.#packages.filter((kept) => kept.inspection.id !== gdpId);
    keepPackages(this.#packages);
    await this.#register();
  }

  games() {
    const own = new Set(this.#packages.map((entry) => entry.inspection.id));
    const shown = [...this.#server.filter((entry) => !own.has(entry.inspection.id)), ...this.#packages];
    return shown.map((entry) => ({
      gdpId: entry.inspection.id,
      mapper: entry.inspection.mapper,
      parameters: entry.inspection.parameters,
      signer: entry.inspection.signer_ed25519,
      file: entry.name,
      loadedAt: entry.addedAt,
      fromServer: entry.fromServer === true,
      inUse: entry.inUse,
      refusal: entry.refusal,
    }));
  }
}

// startVerifier: the verifier with the kept packages registered, pinned to
// |keys|; or { missing: why } when this browser cannot run it.
async function startVerifier(keys) {
  if (typeof WebAssembly !== 'object' || typeof DecompressionStream !== 'function') {
    return { missing: 'This browser cannot run the verifier built into this page (it lacks WebAssembly or DecompressionStream).' };
  }
  let module;
  try {
    module = await WebAssembly.compile(await gunzip(fromBase64(ZT_CORE_WASM_GZIP_BASE64)));
  } catch (error) {
    return { missing: `The verifier built into this page did not start: ${String(error.message || error)}` };
  }
  const verifier = new BrowserVerifier(module, await serverGames(), keptPackages());
  await verifier.useTrustedKeys(keys);
  return verifier;
}
