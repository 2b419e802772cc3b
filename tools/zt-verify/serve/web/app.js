// The page: two documents in, a verdict out; packages and trusted keys beside.

// Members of the documents that the checks do not vouch for, in a player's words.
const NOT_VOUCHED = {
  payout: 'the amount paid out for the outcome',
  aux: 'extra data the operator attached to the outcome',
  operator_sig: 'the operator\'s signature on the documents',
  root_index: 'which of the operator\'s published roots the bet belongs to',
  bet_id: 'the bet\'s name: it is only compared between the two documents',
};

const page = {
  verifier: null,
  missing: null,  // why this browser has no verifier, when it has none
  games: [],
  shown: null,  // { receipt, transcript, explanation, raw } of the verdict on screen
};

// --- problems before a check ---------------------------------------------------------

function showProblem(problem) {
  byId('problem').hidden = !problem;
  showLine('problem-message', problem ? problem.message : null);
  showLine('problem-hint', problem && problem.hint ? problem.hint : null);
  byId('swap').classList.toggle('suggested', Boolean(problem && problem.swap));
  if (problem) byId('problem').scrollIntoView({ block: 'nearest' });
}

// --- the verdict ---------------------------------------------------------------------

function describeVerdict(explanation) {
  const game = explanation.gdp_id === null ? '' : explanation.gdp_id;
  switch (explanation.verdict) {
    case 'verified':
      if (!explanation.outcome_checked) {
        return ['warn', 'This bet checks out, except its outcome',
          `Every check passed, but the game "${game}" is known here without its rules (no-op), so the outcome itself was not replayed.`];
      }
      return ['ok', 'This bet checks out',
        `Every check passed: the operator committed to this bet before it was played, and its outcome follows from the revealed seeds and the rules of the game "${game}".`];
    case 'unregistered':
      return ['warn', 'This bet\'s game is not known here',
        `This page does not have the rules of the game "${game}", so the outcome could not be checked; the checks before it are shown below. Add the game's package (a .tar or .tar.gz file from the operator) under "Add a game package".`];
    case 'failed':
      return ['bad', 'This bet does NOT check out',
        'One of the checks failed: the documents do not prove that this bet was fair. The failed check is marked below.'];
    default:
      return ['bad', 'These documents could not be read',
        `The ${explanation.stage === 'receipt' ? 'bet receipt' : 'settlement transcript'} is not a valid document of its kind, so the bet could not be checked.`];
  }
}

// placedAt: when the bet was placed, from the receipt's commitment, or null.
function placedAt(receipt) {
  try {
    const moment = JSON.parse(receipt).commitment.timestamp_ms;
    return Number.isSafeInteger(moment) ? bothTimes(moment) : null;
  } catch (error) {
    return null;
  }
}

function betLine(explanation, receipt) {
  if (explanation.bet_id === null) return null;
  const parts = ['Bet ', { data: explanation.bet_id }];
  if (explanation.gdp_id !== null) parts.push(' of the game ', { data: explanation.gdp_id });
  const placed = placedAt(receipt);
  if (placed) parts.push(`, placed ${placed}`);
  return parts;
}

function showNotChecked(explanation) {
  const names = [...explanation.not_checked];
  for (const name of Object.keys(NOT_VOUCHED)) if (!names.includes(name)) names.push(name);
  const block = byId('not-checked');
  block.hidden = explanation.verdict === 'error';
  byId('not-checked-list').replaceChildren(...names.map((name) => {
    const item = element('li', null);
    item.append(element('code', null, name));
    if (NOT_VOUCHED[name]) item.append(`: ${NOT_VOUCHED[name]}`);
    return item;
  }));
}

function showPicture(explanation, game) {
  const figure = byId('picture');
  const picture = outcomePicture(explanation, game ? game.parameters : mapperParameters(explanation));
  figure.hidden = !picture;
  byId('picture-drawing').replaceChildren(...(picture ? [picture.svg] : []));
  byId('picture-caption').textContent = picture ? picture.caption : '';
}

function mapperParameters(explanation) {
  const mapper = explanation.checks.find((check) => check.name === 'mapper');
  return mapper && mapper.values ? mapper.values.parameters : null;
}

function showVerdict(explanation, receipt) {
  const [kind, title, detail] = describeVerdict(explanation);
  const verdict = byId('verdict');
  verdict.className = `verdict ${kind}`;
  byId('verdict-title').textContent = title;
  const bet = betLine(explanation, receipt);
  const betNode = byId('verdict-bet');
  betNode.hidden = !bet;
  betNode.replaceChildren(...(bet ? sentence('span', bet).childNodes : []));
  byId('verdict-detail').textContent = detail;
  showLine('verdict-human', humanFailure(explanation));
  showLine('verdict-message', explanation.message ? `Library message: ${explanation.message}` : null);
  showLine('verdict-hint', explanation.verdict === 'error' && explanation.hint ? `Hint: ${explanation.hint}` : null);
  showNotChecked(explanation);
}

// gameOf: the kept package of the bet's game, in use or not.
function gameOf(explanation) {
  return page.games.find((game) => game.gdpId === explanation.gdp_id) || null;
}

// showResult: the verdict, picture and checks of the bet on screen, drawn again
// whenever the games or the trusted keys change.
function showResult() {
  const explanation = visibleValue(page.shown.raw);
  const game = gameOf(explanation);
  showVerdict(explanation, page.shown.receipt);
  showPicture(explanation, game);
  showChecks(explanation, { game, trusted: trustedKeys(), message: explanation.message });
}

async function verify() {
  const receipt = byId('receipt').value;
  const transcript = byId('transcript').value;
  const problem = formProblem(receipt, transcript);
  if (problem) return showProblem(problem);
  if (!page.verifier) {
    return showProblem({
      message: page.missing,
      hint: 'Open this page in a current version of Chromium, Firefox or Safari.',
    });
  }
  showProblem(null);
  const button = byId('verify');
  button.disabled = true;
  try {
    let raw;
    try {
      raw = await page.verifier.explain(receipt, transcript);
    } catch (error) {
      return showProblem({ message: 'The bet could not be checked.', hint: String(error.message || error) });
    }
    page.shown = { receipt, transcript, raw };
    showResult();
    markStale();
    await offerShareLink(receipt, transcript);
    byId('result').hidden = false;
    const verdict = byId('verdict');
    verdict.focus();
    verdict.scrollIntoView({ block: 'start' });
  } finally {
    button.disabled = false;
  }
}

// markStale: marks the verdict out of date while the boxes hold other text than
// the documents it is about.
function markStale() {
  if (!page.shown) return;
  const stale = byId('receipt').value !== page.shown.receipt || byId('transcript').value !== page.shown.transcript;
  byId('result').classList.toggle('stale', stale);
  byId('stale').hidden = !stale;
  for (const id of ['copy-link', 'download-report']) byId(id).disabled = stale;
}

// --- sharing ---------------------------------------------------------------------------

async function offerShareLink(receipt, transcript) {
  const fragment = await shareFragment(receipt, transcript);
  window.history.replaceState(null, '', fragment);
  byId('share-link').value = window.location.href;
  byId('share-status').textContent = '';
}

async function copyLink() {
  const field = byId('share-link');
  try {
    await navigator.clipboard.writeText(field.value);
    byId('share-status').textContent = 'Link copied. Whoever opens it sees this bet checked again, in their own browser.';
  } catch (error) {
    field.focus();
    field.select();
    byId('share-status').textContent = 'Copy the selected link (Ctrl+C or ⌘C).';
  }
}

function report() {
  return {
    report: 'zt-verify bet report',
    page_version: '@VERSION@',
    checked_at: new Date().toISOString(),
    checked_by: page.verifier.where,
    receipt: page.shown.receipt,
    transcript: page.shown.transcript,
    explanation: page.shown.raw,
  };
}

// --- documents from files --------------------------------------------------------------

async function loadDocumentFile(file, role) {
  const read = await readDocumentFile(file, role);
  if (read.problem) return showProblem(read.problem);
  showProblem(null);
  byId(role).value = read.text;
  markStale();
}

function acceptDrops(zone, onFile) {
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (file) onFile(file);
  });
}

function wireDocument(role) {
  const box = byId(role);
  box.addEventListener('input', () => {
    markStale();
    showProblem(null);
  });
  acceptDrops(byId(`${role}-drop`), (file) => loadDocumentFile(file, role));
  byId(`${role}-file`).addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadDocumentFile(file, role);
  });
}

function swapDocuments() {
  const receipt = byId('receipt');
  const transcript = byId('transcript');
  [receipt.value, transcript.value] = [transcript.value, receipt.value];
  showProblem(null);
  markStale();
}

// --- packages and trust ------------------------------------------------------------------

function refreshGames() {
  page.games = page.verifier ? page.verifier.games() : [];
  const trusted = trustedKeys();
  byId('games').tBodies[0].replaceChildren(...page.games.map((game) => gameRow(visibleValue(game), trusted, {
    trust: onTrustChange,
    remove: async () => {
      await page.verifier.removePackage(game.gdpId);
      await onGamesChange();
    },
  })));
  let note;
  if (!page.verifier) note = 'This browser cannot run the verifier, so the page knows no games.';
  else if (page.games.length === 0) note = 'No games yet: bets are checked up to their outcome; add a game\'s package to check the outcome too.';
  else note = 'A bet names its game by id; its outcome is replayed with that game\'s rules. The packages are kept in this browser.';
  byId('games-note').textContent = note;
}

// onGamesChange: the games table, and the verdict on screen checked again, since
// the games it was checked with may have changed.
async function onGamesChange() {
  refreshGames();
  if (!page.shown) return;
  try {
    page.shown.raw = await page.verifier.explain(page.shown.receipt, page.shown.transcript);
  } catch (error) {
    return showProblem({ message: 'The bet could not be checked again.', hint: String(error.message || error) });
  }
  showResult();
}

// onTrustChange: the packages registered again against the new list of trusted
// keys, which pins their signers.
async function onTrustChange() {
  showTrustedKeys(onTrustChange);
  if (page.verifier) await page.verifier.useTrustedKeys(trustedKeys());
  await onGamesChange();
}

function showPackageStatus(message, hint) {
  byId('package-message').textContent = message;
  showLine('package-hint-text', hint);
}

// refusalHint: what to do about a package the verifier did not take.
function refusalHint(result, bytes) {
  if (result.code === Code.SIGNER_REFUSED) {
    return result.signer
      ? `Only packages signed by a key you trust are used. If ${visibleText(result.signer)} is the key the operator publishes, trust it below, then add the package again.`
      : 'Only packages signed by a key you trust are used, and this one is not signed. Ask the operator for a signed package.';
  }
  const kind = fileKind(bytes);
  if (kind && !kind.package) return `The file is ${kind.what}; a game package is a .tar or .tar.gz file from the operator.`;
  return 'A game package is a .tar or .tar.gz file from the operator; this one did not load, so ask for it again.';
}

async function addPackage(file) {
  const name = visibleText(file.name);
  if (!page.verifier) return showPackageStatus(`${name} was not added: ${page.missing}`, null);
  showPackageStatus(`Adding ${name}…`, null);
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length === 0) {
    return showPackageStatus(`${name} was not added: the file is empty.`, 'A game package is a .tar or .tar.gz file from the operator.');
  }
  const result = await page.verifier.addPackage(bytes, { name: file.name });
  await onGamesChange();
  if (!result.registered) {
    return showPackageStatus(`${name} was not added: ${visibleText(result.message)}`, refusalHint(result, bytes));
  }
  const trusted = result.signer && trustedKeys().includes(result.signer);
  const hints = [trusted ? 'It is signed by a key you trust.' : 'It is not signed by a key you trust: check its signer below before relying on it.'];
  if (!result.kept) hints.push('This browser does not let the page keep it (storage is off or full), so it is gone after a reload.');
  showPackageStatus(`Added the game "${visibleText(result.gdpId)}" from ${name}${result.replaced ? ', in place of the one of the same id' : ''}.`,
    hints.join(' '));
}

// openSharedBet: the bet of a shared link (its documents in the fragment), put
// into the boxes and checked.
async function openSharedBet() {
  const shared = await documentsFromFragment(window.location.hash);
  if (!shared) return;
  if (shared.problem) {
    showProblem(shared.problem);
    return;
  }
  byId('receipt').value = shared.receipt;
  byId('transcript').value = shared.transcript;
  markStale();
  if (page.verifier) await verify();
}

// --- start -----------------------------------------------------------------------------

async function start() {
  byId('bet-form').addEventListener('submit', (event) => {
    event.preventDefault();
    verify();
  });
  wireDocument('receipt');
  wireDocument('transcript');
  byId('swap').addEventListener('click', swapDocuments);
  byId('clear').addEventListener('click', () => {
    byId('receipt').value = '';
    byId('transcript').value = '';
    showProblem(null);
    markStale();
  });
  byId('reverify').addEventListener('click', verify);
  byId('copy-link').addEventListener('click', copyLink);
  byId('download-report').addEventListener('click', () => downloadReport(report()));
  byId('print').addEventListener('click', () => window.print());
  byId('package-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) addPackage(file);
  });
  acceptDrops(byId('package-drop'), addPackage);
  // A file dropped anywhere else would make the browser open it in place of the page.
  for (const type of ['dragover', 'drop']) document.addEventListener(type, (event) => event.preventDefault());
  byId('trust-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const said = trustKey(byId('trust-key').value);
    byId('trust-status').textContent = said.text;
    if (said.ok) {
      byId('trust-key').value = '';
      onTrustChange();
    }
  });
  showTrustedKeys(onTrustChange);

  const started = await startVerifier(trustedKeys());
  if (started.missing) {
    page.missing = started.missing;
    showLine('engine', started.missing);
  } else {
    page.verifier = started;
  }
  refreshGames();

  await openSharedBet();
  window.addEventListener('hashchange', openSharedBet);
  document.body.dataset.verifier = page.verifier ? 'yes' : 'none';
  document.body.dataset.ready = 'true';
}

document.addEventListener('DOMContentLoaded', start);
