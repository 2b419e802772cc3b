// Building the page's text. Every text that comes from a document, a package or
// the verifier goes in with textContent, never parsed as HTML.

const byId = (id) => document.getElementById(id);

// element: a new element with class |className| and |text| (set as text).
function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined && text !== null) node.textContent = String(text);
  return node;
}

// sentence: a node of plain words and data; each data part ({data: ...}) sits in
// its own isolated span, so direction marks inside it cannot reorder the words.
function sentence(tag, parts, className) {
  const node = element(tag, className);
  for (const part of parts) {
    node.append(typeof part === 'string' ? part : element('span', 'data', part.data));
  }
  return node;
}

function showLine(id, text) {
  const node = byId(id);
  node.hidden = !text;
  node.textContent = text || '';
}

// ordinal: 1 -> "1st", 2 -> "2nd", 11 -> "11th", 23 -> "23rd".
function ordinal(number) {
  const lastTwo = number % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return `${number}th`;
  return number + ({ 1: 'st', 2: 'nd', 3: 'rd' }[number % 10] || 'th');
}

const pad = (number) => String(number).padStart(2, '0');

// bothTimes: a moment as local time with its offset and as UTC, e.g.
// "2026-01-01 01:00 (UTC+01:00), 2026-01-01 00:00 UTC".
function bothTimes(moment) {
  const date = new Date(moment);
  if (Number.isNaN(date.getTime())) return null;
  const offset = -date.getTimezoneOffset();
  const sign = offset < 0 ? '-' : '+';
  const zone = `UTC${sign}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
  const local = `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} `
    + `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
  const utc = `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())} `
    + `${pad(date.getUTCHours())}:${pad(date.getUTCMinutes())}:${pad(date.getUTCSeconds())}`;
  return `${local} local time (${zone}), ${utc} UTC`;
}

// shownValue: a value as text: strings as they are, anything else as compact JSON.
function shownValue(value) {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

// Code points that print as nothing or change how the text around them is shown
// (the same set as zt-verify's visible text): controls, format characters,
// separators, invisible fillers, tag characters and noncharacters.
const INVISIBLE = [
  [0x0000, 0x001F], [0x007F, 0x009F], [0x00AD, 0x00AD], [0x034F, 0x034F],
  [0x0600, 0x0605], [0x061C, 0x061C], [0x06DD, 0x06DD], [0x070F, 0x070F],
  [0x0890, 0x0891], [0x08E2, 0x08E2], [0x115F, 0x1160], [0x17B4, 0x17B5],
  [0x180B, 0x180F], [0x200B, 0x200F], [0x2028, 0x202E], [0x2060, 0x206F],
  [0x3164, 0x3164], [0xFDD0, 0xFDEF], [0xFE00, 0xFE0F], [0xFEFF, 0xFEFF],
  [0xFFA0, 0xFFA0], [0xFFF9, 0xFFFB], [0x110BD, 0x110BD], [0x110CD, 0x110CD],
  [0x13430, 0x1343F], [0x1BCA0, 0x1BCA3], [0x1D173, 0x1D17A], [0xE0000, 0xE0FFF],
];

function isInvisible(codePoint) {
  if ((codePoint & 0xFFFE) === 0xFFFE) return true;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return true;  // a lone surrogate
  return INVISIBLE.some(([first, last]) => codePoint >= first && codePoint <= last);
}

// visibleText: |text| with every such code point written out as \u{..}, so a
// hostile id cannot move the page's text around or hide in it.
function visibleText(text) {
  let out = '';
  for (const character of String(text)) {
    const codePoint = character.codePointAt(0);
    out += isInvisible(codePoint) ? `\\u{${codePoint.toString(16)}}` : character;
  }
  return out;
}

// visibleValue: the same for every string inside a JSON value.
function visibleValue(value) {
  if (typeof value === 'string') return visibleText(value);
  if (Array.isArray(value)) return value.map(visibleValue);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, member]) => [visibleText(key), visibleValue(member)]));
  }
  return value;
}
