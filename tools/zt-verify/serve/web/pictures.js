// Pictures of a bet's outcome, drawn in SVG: a plinko board with the path the
// seeds give and the reported one where it differs, or slot reels with the
// derived and the reported stops. Each comes with a sentence saying the same.

const SVG_NS = 'http://www.w3.org/2000/svg';

function svgNode(tag, attributes, text) {
  const node = document.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attributes || {})) node.setAttribute(name, String(value));
  if (text !== undefined) node.textContent = String(text);
  return node;
}

// svgPicture: an <svg> that reads as one image named |label|.
function svgPicture(width, height, label) {
  const svg = svgNode('svg', { viewBox: `0 0 ${width} ${height}`, role: 'img', class: 'drawing' });
  svg.append(svgNode('title', {}, label));
  return svg;
}

// firstDifference: the first index where two arrays differ, or -1.
function firstDifference(derived, reported) {
  const length = Math.max(derived.length, reported.length);
  for (let i = 0; i < length; i += 1) if (derived[i] !== reported[i]) return i;
  return -1;
}

const isBitList = (value) => Array.isArray(value) && value.every((bit) => bit === 0 || bit === 1);
const isStopList = (value) => Array.isArray(value) && value.every((stop) => Number.isInteger(stop) && stop >= 0);
const direction = (bit) => (bit === 1 ? 'right' : 'left');
const pathWords = (path) => path.map((bit) => (bit === 1 ? 'R' : 'L')).join(' ');

// --- plinko ---------------------------------------------------------------------

function plinkoPicture(derived, reported) {
  const levels = derived.path.length;
  const dx = 24;
  const dy = 24;
  const width = (levels + 2) * dx;
  const height = (levels + 2.5) * dy;
  const node = (row, rights) => [width / 2 + (rights - row / 2) * dx, dy + row * dy];
  const divergence = reported && isBitList(reported.path) ? firstDifference(derived.path, reported.path) : -1;

  const label = divergence < 0
    ? `Plinko board of ${levels} rows: the ball's path ends in bucket ${derived.bucket}.`
    : `Plinko board of ${levels} rows: the derived and the reported paths part at the ${ordinal(divergence + 1)} step.`;
  const svg = svgPicture(width, height, label);

  for (let row = 0; row < levels; row += 1) {
    for (let peg = 0; peg <= row; peg += 1) {
      const [x, y] = node(row, peg);
      svg.append(svgNode('circle', { cx: x, cy: y, r: 3, class: 'peg' }));
    }
  }
  const landing = (path) => path.reduce((sum, bit) => sum + bit, 0);
  for (let bucket = 0; bucket <= levels; bucket += 1) {
    const [x, y] = node(levels, bucket);
    let kind = 'bucket';
    if (bucket === landing(derived.path)) kind += ' bucket-derived';
    if (divergence >= 0 && bucket === landing(reported.path)) kind += ' bucket-reported';
    svg.append(svgNode('rect', { x: x - dx / 2 + 1, y: y - dy / 3, width: dx - 2, height: dy * 0.9, rx: 3, class: kind }));
    svg.append(svgNode('text', { x, y: y + dy * 0.3, class: 'bucket-number' }, bucket));
  }

  const line = (path, kind) => {
    let rights = 0;
    const points = [node(0, 0)];
    path.forEach((bit, step) => {
      rights += bit;
      points.push(node(step + 1, rights));
    });
    return svgNode('polyline', { points: points.map((point) => point.join(',')).join(' '), class: kind });
  };
  if (divergence >= 0) svg.append(line(reported.path, 'path-reported'));
  svg.append(line(derived.path, 'path-derived'));
  if (divergence >= 0) {
    const rights = landing(derived.path.slice(0, divergence));
    const [x, y] = node(divergence, rights);
    svg.append(svgNode('circle', { cx: x, cy: y, r: 8, class: 'divergence' }));
    const anchor = x > width / 2 ? 'end' : 'start';
    svg.append(svgNode('text', { x: x + (anchor === 'end' ? -12 : 12), y: y + 4, class: 'divergence-label', 'text-anchor': anchor },
      `${ordinal(divergence + 1)} step`));
  }

  let caption = `The seeds give the path ${pathWords(derived.path)} (L is left, R is right), ending in bucket ${derived.bucket}.`;
  if (divergence >= 0) {
    caption += ` The operator reported ${pathWords(reported.path)}, ending in bucket ${reported.bucket}: the paths part at the`
      + ` ${ordinal(divergence + 1)} step, where the seeds send the ball ${direction(derived.path[divergence])}`
      + ` and the operator reported ${direction(reported.path[divergence])}.`;
    caption += ' Solid line: derived from the seeds; dashed line: reported.';
  }
  return { svg, caption };
}

// --- slot -------------------------------------------------------------------------

// reelSymbols: each reel's symbols from the package's parameters ({reels}) when
// known, otherwise the reel lengths alone ({reel_lengths}), as numbers 0..n-1.
function reelSymbols(parameters, reelCount) {
  if (parameters && Array.isArray(parameters.reels)) return { reels: parameters.reels, named: true };
  if (parameters && Array.isArray(parameters.reel_lengths)) {
    return { reels: parameters.reel_lengths.map((length) => Array.from({ length }, (_, i) => i)), named: false };
  }
  return { reels: Array.from({ length: reelCount }, () => null), named: false };
}

function slotPicture(derived, reported, parameters) {
  const count = derived.stops.length;
  const { reels, named } = reelSymbols(parameters, count);
  const compared = reported && isStopList(reported.stops) ? reported.stops : null;
  const differing = compared ? derived.stops.map((stop, reel) => stop !== compared[reel]) : [];
  const bands = compared ? [['Derived', derived.stops], ['Reported', compared]] : [['Derived', derived.stops]];

  const cell = 34;
  const reelWidth = 52;
  const left = 86;
  const bandHeight = cell * 3 + 28;
  const width = left + count * reelWidth + 8;
  const height = bands.length * bandHeight + 4;
  const firstDiffering = differing.indexOf(true);
  const label = firstDiffering < 0
    ? `${count} slot reels: the derived stops are ${derived.stops.join(', ')}.`
    : `${count} slot reels: the ${ordinal(firstDiffering + 1)} reel's stop differs.`;
  const svg = svgPicture(width, height, label);

  const symbolAt = (reel, stop) => {
    const symbols = reels[reel];
    if (!symbols || symbols.length === 0) return stop;
    const length = symbols.length;
    return symbols[((stop % length) + length) % length];
  };

  bands.forEach(([name, stops], band) => {
    const top = band * bandHeight + 4;
    svg.append(svgNode('text', { x: 4, y: top + 18 + cell * 1.5, class: 'band-name' }, name));
    svg.append(svgNode('rect', { x: left - 4, y: top + 18 + cell, width: count * reelWidth, height: cell, class: 'payline' }));
    stops.forEach((stop, reel) => {
      const x = left + reel * reelWidth;
      const kind = differing[reel] ? 'reel reel-differs' : 'reel';
      svg.append(svgNode('rect', { x, y: top + 18, width: reelWidth - 8, height: cell * 3, rx: 5, class: kind }));
      svg.append(svgNode('text', { x: x + (reelWidth - 8) / 2, y: top + 12, class: 'reel-name' }, `reel ${reel + 1}`));
      [-1, 0, 1].forEach((offset, row) => {
        const length = reels[reel] ? reels[reel].length : 0;
        const shown = offset === 0 || length > 0 ? symbolAt(reel, stop + offset) : '';
        svg.append(svgNode('text', {
          x: x + (reelWidth - 8) / 2, y: top + 18 + cell * row + cell * 0.65,
          class: offset === 0 ? 'symbol symbol-stop' : 'symbol',
        }, shown));
      });
    });
  });

  const describe = (stops) => stops.map((stop, reel) => (named ? `${stop} (symbol ${symbolAt(reel, stop)})` : String(stop))).join(', ');
  let caption = `The seeds give the stops ${describe(derived.stops)} on reels 1 to ${count}.`;
  if (firstDiffering >= 0) {
    const reel = firstDiffering;
    caption += ` The operator reported ${describe(compared)}: the ${ordinal(reel + 1)} reel differs,`
      + ` stop ${derived.stops[reel]} derived against ${compared[reel]} reported.`;
  }
  caption += ' The middle row is the payline.';
  return { svg, caption };
}

// outcomePicture: the picture of a bet's outcome, or null when the outcome is
// of no game drawn here (or was not derived).
function outcomePicture(explanation, parameters) {
  const outcome = explanation.checks.find((check) => check.name === 'outcome');
  const derived = outcome && outcome.values && outcome.values.derived_outcome;
  if (!derived) return null;
  const reported = outcome.values.reported_outcome;
  if (isBitList(derived.path)) return plinkoPicture(derived, reported);
  if (isStopList(derived.stops)) return slotPicture(derived, reported, parameters);
  return null;
}
