// The keys the player trusts to sign game packages, kept in this browser's
// storage, and the table of games with their signer and whether it is trusted.
// The list pins signers: while it holds a key, only packages signed by one of
// its keys are used; while it is empty, every package is, shown as not trusted.

const TRUSTED_KEYS_STORAGE = 'zt-verify.trusted-keys';
const KEY_PATTERN = /^[0-9a-f]{64}$/;

function trustedKeys() {
  try {
    const keys = JSON.parse(window.localStorage.getItem(TRUSTED_KEYS_STORAGE) || '[]');
    return Array.isArray(keys) ? keys.filter((key) => typeof key === 'string' && KEY_PATTERN.test(key)) : [];
  } catch (error) {
    return [];
  }
}

function saveTrustedKeys(keys) {
  try {
    window.localStorage.setItem(TRUSTED_KEYS_STORAGE, JSON.stringify(keys));
    return true;
  } catch (error) {
    return false;
  }
}

// trustKey: adds a key typed by the player; returns what to tell them.
function trustKey(typed) {
  const key = typed.trim().toLowerCase();
  if (!KEY_PATTERN.test(key)) {
    return { ok: false, text: 'A signing key is 64 hexadecimal digits (0-9, a-f), as the operator publishes it.' };
  }
  const keys = trustedKeys();
  if (keys.includes(key)) return { ok: true, text: 'That key is already trusted.' };
  if (!saveTrustedKeys([...keys, key])) {
    return { ok: false, text: 'This browser does not let the page keep the key (storage is off or full).' };
  }
  return { ok: true, text: 'Key trusted. From now on only packages signed by a key in this list are used.' };
}

function forgetKey(key) {
  saveTrustedKeys(trustedKeys().filter((kept) => kept !== key));
}

function showTrustedKeys(onChange) {
  const keys = trustedKeys();
  const list = byId('trusted-keys');
  if (keys.length === 0) {
    list.replaceChildren(element('li', 'hint', 'No key yet: every package is used, and shown as not trusted.'));
    return;
  }
  list.replaceChildren(...keys.map((key) => {
    const item = element('li', null);
    item.append(element('span', 'data-mono', key));
    const remove = element('button', 'secondary small', 'Stop trusting');
    remove.type = 'button';
    remove.addEventListener('click', () => {
      forgetKey(key);
      onChange();
    });
    item.append(remove);
    return item;
  }));
}

// gameRow: a kept package in the games table; |actions| has trust() (after its
// signer was trusted) and remove().
function gameRow(game, trusted, actions) {
  const row = element('tr', game.inUse ? null : 'refused');
  row.dataset.game = game.gdpId;
  const cell = (label, className, content) => {
    const td = element('td', className, content);
    td.dataset.label = label;
    row.append(td);
    return td;
  };
  cell('Game id', 'data-mono', game.gdpId);
  cell('Rules', 'data', `${MAPPER_WORDS[game.mapper] || game.mapper}; ${describeParameters(game.mapper, game.parameters)}`);
  cell('Signed by', 'data-mono', game.signer || (game.mapper === 'noop' ? '–' : 'not signed'));
  const trust = cell('Trusted', null, null);
  if (game.mapper === 'noop') {
    trust.textContent = '–';
  } else if (game.signer && trusted.includes(game.signer)) {
    trust.append(element('span', 'trusted', '✓ yes'));
  } else {
    trust.append(element('span', 'untrusted', game.inUse ? 'no' : 'no: not used'));
    if (game.signer) {
      const button = element('button', 'secondary small', 'Trust this signer');
      button.type = 'button';
      button.addEventListener('click', () => {
        trustKey(game.signer);
        actions.trust();
      });
      trust.append(' ', button);
    }
  }
  if (!game.inUse && game.refusal) trust.append(element('p', 'hint', game.refusal));
  if (game.fromServer) {
    cell('Package', 'data', `${game.file || 'none (no-op)'}, from the zt-verify program that served this page, loaded ${bothTimes(game.loadedAt)}`);
    return row;
  }
  const added = cell('Package', 'data', `${game.file}, added here ${bothTimes(game.loadedAt)}`);
  const remove = element('button', 'secondary small', 'Remove');
  remove.type = 'button';
  remove.addEventListener('click', actions.remove);
  added.append(' ', remove);
  return row;
}
