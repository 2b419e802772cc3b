// The checks of an explanation, each with the computed and the reported value
// side by side, a ✓ or ≠ between them, and the differing element marked.

// What each check means, in a player's words, by the check's name.
const CHECK_MEANINGS = {
  bet_id: 'The receipt and the transcript are about the same bet.',
  commitment: 'The receipt holds the bet parameters the operator committed to.',
  bet_leaf: 'Those parameters hash to the fingerprint (leaf) the operator published for this bet.',
  merkle_proof: 'That fingerprint is part of the operator\'s published list of bets (Merkle root), fixed before the bet was played.',
  server_seed: 'The server seed revealed after the bet is the one the operator committed to before it.',
  beacon_mix: 'The public beacon values were combined correctly.',
  rng_entropy: 'The random value of the bet follows from the seeds, the bet number and the beacons.',
  mapper: 'This page has the game\'s rules (its package), so the outcome can be replayed.',
  outcome: 'Replaying the game with that random value gives the outcome the operator reported.',
};

// What a failed check means, when the values alone do not say more.
const CHECK_FAILURES = {
  bet_id: 'The two documents name different bets.',
  commitment: 'The receipt does not hold a complete bet commitment.',
  bet_leaf: 'The committed bet parameters do not hash to the published fingerprint: something in them was changed after the fact.',
  merkle_proof: 'The proof does not lead to the operator\'s published root: this bet is not provably in the published list.',
  server_seed: 'The revealed server seed is not the one the operator committed to before the bet.',
  beacon_mix: 'The beacon values do not combine to the reported beacon mix.',
  rng_entropy: 'The random value does not follow from the seeds, the bet number and the beacons.',
  mapper: 'This page does not have the rules of the bet\'s game, so its outcome cannot be replayed. Add the game\'s package below.',
  outcome: 'Replaying the game gives another outcome than the one the operator reported.',
};

const STATUS_WORDS = {
  passed: ['✓', 'Passed'], failed: ['✗', 'Failed'], not_run: ['–', 'Not run'], not_checked: ['○', 'Not checked'],
};

// The two sides of a comparison, by the prefix of the value's name.
const SIDE_LABELS = {
  computed: 'Computed here', derived: 'Derived from the seeds', receipt: 'In the receipt',
  reported: 'Reported by the operator', transcript: 'In the transcript',
};

const sideOf = (name) => name.split('_')[0];

// comparedPair: the names of the value computed here and of the one it is
// compared with, when the check has exactly one of each.
function comparedPair(values) {
  const names = Object.keys(values);
  const ours = names.filter((name) => ['computed', 'derived', 'receipt'].includes(sideOf(name)));
  const theirs = names.filter((name) => ['reported', 'transcript'].includes(sideOf(name)));
  return ours.length === 1 && theirs.length === 1 ? [ours[0], theirs[0]] : null;
}

const sameValue = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const humanName = (name) => name.replaceAll('_', ' ');

// valueNode: |value| shown for comparison with |other|: a list as cells with the
// differing ones marked, an object member by member, anything else as text.
function valueNode(value, other) {
  if (Array.isArray(value) && value.every((item) => item === null || typeof item !== 'object')) {
    const cells = element('span', 'cells');
    value.forEach((item, index) => {
      const differs = Array.isArray(other) && other[index] !== item;
      const cell = element('span', differs ? 'cell differs' : 'cell', shownValue(item));
      cell.title = `${ordinal(index + 1)}`;
      cell.dataset.index = String(index + 1);
      cells.append(cell);
    });
    return cells;
  }
  if (value && typeof value === 'object' && !Array.isArray(value)) {
    const list = element('dl', 'members');
    for (const [name, member] of Object.entries(value)) {
      const counterpart = other && typeof other === 'object' ? other[name] : undefined;
      list.append(element('dt', null, humanName(name)));
      const cell = element('dd', null);
      cell.append(valueNode(member, counterpart));
      list.append(cell);
    }
    return list;
  }
  return element('span', 'data-mono', shownValue(value));
}

function comparison(values, [ours, theirs]) {
  const equal = sameValue(values[ours], values[theirs]);
  const table = element('div', equal ? 'compare equal' : 'compare differs');
  const side = (name) => {
    const box = element('div', 'side');
    box.append(element('div', 'side-label', SIDE_LABELS[sideOf(name)]));
    box.append(element('div', 'side-name', humanName(name.slice(sideOf(name).length + 1))));
    box.append(valueNode(values[name], values[name === ours ? theirs : ours]));
    return box;
  };
  const mark = element('div', 'mark', equal ? '✓' : '≠');
  mark.setAttribute('aria-label', equal ? 'equal' : 'different');
  table.append(side(ours), mark, side(theirs));
  return table;
}

function otherValues(values, pair) {
  const rest = Object.entries(values).filter(([name]) => !pair || !pair.includes(name));
  if (rest.length === 0) return null;
  const list = element('dl', 'values');
  for (const [name, value] of rest) {
    list.append(element('dt', null, humanName(name)));
    const cell = element('dd', null);
    cell.append(valueNode(value, undefined));
    list.append(cell);
  }
  return list;
}

// stepTable: a check's steps (Merkle proof nodes, beacon values, entropy parts)
// as a table with a column per member.
function stepTable(steps) {
  const columns = Object.keys(steps[0]).sort((a, b) => (b === 'step') - (a === 'step'));
  const table = element('table', 'steps');
  const head = element('tr', null);
  for (const column of columns) head.append(element('th', null, humanName(column)));
  const thead = element('thead', null);
  thead.append(head);
  table.append(thead);
  const body = element('tbody', null);
  for (const step of steps) {
    const row = element('tr', null);
    for (const column of columns) {
      const cell = element('td', column === 'step' || column === 'side' ? null : 'data-mono', shownValue(step[column]));
      cell.dataset.label = humanName(column);
      row.append(cell);
    }
    body.append(row);
  }
  table.append(body);
  const wrap = element('div', 'table-wrap');
  wrap.append(table);
  return wrap;
}

// differenceWords: the differing element of a failed outcome in 1-based words,
// e.g. "The 6th step of the path differs: ...", or null.
function differenceWords(check) {
  const values = check.values || {};
  const derived = values.derived_outcome;
  const reported = values.reported_outcome;
  if (!derived || !reported) return null;
  if (isBitList(derived.path) && Array.isArray(reported.path)) {
    const step = firstDifference(derived.path, reported.path);
    if (step >= 0) {
      return `The ${ordinal(step + 1)} step of the path differs: the seeds send the ball ${direction(derived.path[step])}`
        + ` (${derived.path[step]}), the operator reported ${reported.path[step] === undefined ? 'no step' : `${direction(reported.path[step])} (${reported.path[step]})`}.`;
    }
  }
  if (isStopList(derived.stops) && Array.isArray(reported.stops)) {
    const reel = firstDifference(derived.stops, reported.stops);
    if (reel >= 0) {
      return `The ${ordinal(reel + 1)} reel's stop differs: the seeds give stop ${derived.stops[reel]},`
        + ` the operator reported ${reported.stops[reel] === undefined ? 'no stop' : `stop ${reported.stops[reel]}`}.`;
    }
  }
  return null;
}

// humanFailure: the page's own words for the failed check of an explanation.
function humanFailure(explanation) {
  const check = explanation.checks.find((item) => item.status === 'failed');
  if (!check) return null;
  return differenceWords(check) || CHECK_FAILURES[check.name] || null;
}

// describeParameters: a game's parameters in one form, wherever they are shown:
// "12 rows" for plinko, "3 reels of 5, 5 and 5 symbols" for a slot.
function describeParameters(mapper, parameters) {
  if (!parameters) return mapper === 'noop' ? 'none (the outcome is not checked)' : 'none';
  if (mapper === 'plinko' && Number.isInteger(parameters.levels)) return `${parameters.levels} rows (levels)`;
  const lengths = Array.isArray(parameters.reels) ? parameters.reels.map((reel) => (Array.isArray(reel) ? reel.length : '?'))
    : parameters.reel_lengths;
  if (mapper === 'slot' && Array.isArray(lengths)) {
    const listed = lengths.length > 1 ? `${lengths.slice(0, -1).join(', ')} and ${lengths[lengths.length - 1]}` : String(lengths[0]);
    return `${lengths.length} reel${lengths.length === 1 ? '' : 's'} of ${listed} symbols`;
  }
  return JSON.stringify(parameters);
}

const MAPPER_WORDS = { plinko: 'plinko', slot: 'slot reels', noop: 'none: no-op (the outcome is not checked)' };

// packageCard: the package that judged the bet, in the mapper check.
function packageCard(check, game, trusted) {
  const values = check.values || {};
  const card = element('dl', 'package-card');
  const line = (name, text, className) => {
    card.append(element('dt', null, name));
    card.append(element('dd', className || 'data', text));
  };
  line('Game id', values.gdp_id, 'data-mono');
  if (values.mapper) line('Rules', MAPPER_WORDS[values.mapper] || values.mapper);
  if (values.mapper) line('Parameters', describeParameters(values.mapper, game ? game.parameters : values.parameters));
  if (game && !game.inUse) {
    line('Package kept here', `${game.file}, not used: ${game.refusal}`, 'untrusted');
  } else if (game && values.mapper !== 'noop') {
    line('Package', `${game.file}, ${game.fromServer ? 'from the zt-verify program that served this page' : 'added in this browser'}`);
    line('Signed by', game.signer || 'not signed', 'data-mono');
    line('Signer trusted', game.signer && trusted.includes(game.signer)
      ? 'yes: the key is in your list of trusted keys'
      : 'no: the key is not in your list of trusted keys', game.signer && trusted.includes(game.signer) ? 'trusted' : 'untrusted');
  }
  return card;
}

function checkItem(check, context) {
  const item = element('li', `check ${check.status}`);
  item.dataset.check = check.name;
  const head = element('div', 'check-head');
  const [symbol, word] = STATUS_WORDS[check.status] || ['?', check.status];
  head.append(element('span', 'status', `${symbol} ${word}`));
  head.append(element('span', 'title', CHECK_MEANINGS[check.name] || check.title));
  item.append(head);
  item.append(element('p', 'technical', `Library check: ${check.title}`));
  const values = check.values || {};
  if (check.name === 'mapper') {
    item.append(packageCard(check, context.game, context.trusted));
  } else {
    const pair = comparedPair(values);
    if (pair) item.append(comparison(values, pair));
    const rest = otherValues(values, pair);
    if (rest) item.append(rest);
  }
  if (check.steps && check.steps.length > 0) item.append(stepTable(check.steps));
  if (check.status === 'failed') {
    const words = differenceWords(check);
    if (words) item.append(element('p', 'human', words));
    if (context.message) item.append(element('p', 'library-message', `Library message: ${context.message}`));
  }
  for (const note of check.notes || []) item.append(element('p', 'note', note));
  return item;
}

function showChecks(explanation, context) {
  byId('checks').replaceChildren(...explanation.checks.map((check) => checkItem(check, context)));
  byId('checks-block').hidden = explanation.checks.length === 0;
}
