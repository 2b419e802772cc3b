// The verifier behind the page, behind one small interface:
//   start()                          -> { ready, where } once it can answer
//   explain(receipt, transcript)     -> the explanation of the bet (the same JSON
//                                       as `zt-verify explain --json`)
//   registerPackage(bytes, { name }) -> { registered, gdpId, replaced, message, hint }
//   games()                          -> the games it can check, with signer and parameters
// This build talks to the zt-verify program that served the page (its /api), on
// this computer; opened from disk or from another host there is no verifier to
// reach, and start() says so.

async function askServer(path, options) {
  let response;
  try {
    response = await fetch(path, options);
  } catch (error) {
    return { ok: false, body: { error: 'The page cannot reach the zt-verify program that served it. Is it still running?' } };
  }
  let body;
  try {
    body = await response.json();
  } catch (error) {
    body = { error: `The zt-verify program answered with HTTP status ${response.status}.` };
  }
  return { ok: response.ok, status: response.status, body };
}

const serverVerifier = {
  where: 'the zt-verify program that served this page, on this computer',
  uploadsAllowed: false,

  async start() {
    if (!/^https?:$/.test(window.location.protocol)) return false;
    const reply = await askServer('api/games');
    if (!reply.ok || !Array.isArray(reply.body.games)) return false;
    this.uploadsAllowed = reply.body.uploads_allowed === true;
    return true;
  },

  async explain(receipt, transcript) {
    const reply = await askServer('api/explain', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ receipt, transcript }),
    });
    if (!reply.ok) throw new Error(reply.body.error || `HTTP status ${reply.status}`);
    return reply.body;
  },

  async registerPackage(bytes, { name }) {
    if (!this.uploadsAllowed) {
      return {
        registered: false,
        message: 'This zt-verify program does not take packages from the page.',
        hint: 'Start it with --gdp and the package file, or with --allow-package-upload to allow adding packages here.',
      };
    }
    const reply = await askServer(`api/packages?file=${encodeURIComponent(name)}`, {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes,
    });
    if (reply.ok) return { registered: true, gdpId: reply.body.id, replaced: reply.body.replaced === true };
    return { registered: false, message: reply.body.message || reply.body.error, hint: reply.body.hint || null };
  },

  async games() {
    const reply = await askServer('api/games');
    if (!reply.ok) return [];
    return reply.body.games.map((game) => ({
      gdpId: game.gdp_id,
      mapper: game.mapper,
      parameters: game.parameters,
      signer: game.signer_ed25519,
      file: game.source === 'upload' ? `${game.file} (added on this page)` : game.file,
      loadedAt: game.loaded_at,
    }));
  },
};

// startVerifier: the verifier this page can use, or null when there is none.
async function startVerifier() {
  return (await serverVerifier.start()) ? serverVerifier : null;
}
