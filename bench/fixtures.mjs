// The notes every page benchmark works on: a strip, a board and an archive of the sizes people
// reach after years of use, with texts of realistic length and mix (one-liners, short lists,
// highlights, the odd long paragraph), dated notes, tasks, square cards, free positions and
// project boxes. Pure and seeded: the same call gives the same notes, so two runs (or two
// revisions) measure the same data. Dates are relative to `now`, so "today" always has notes.
//
//   stripNotes(10000)                       the strip's scope
//   boardNotes(2000, { boxes: 40 })         the board's scope, boxes first
//   archiveNotes(20000, { months: 36 })     the archive, spread over the last months
//   filesOf('sticky', notes)                the same as note files, for `kova --serve`

export const COLORS = ['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue'];

const WORDS = (
  'call mum about the weekend buy milk eggs bread coffee beans renew passport book dentist ' +
  'check the invoice from march send slides to the team review pull request fix the leaking tap ' +
  'pick up parcel at the post office water the plants ideas for the garden shed pay rent ' +
  'quarterly report draft meeting notes budget plan flights hotel train tickets birthday present ' +
  'for anna read chapter four of the book return library books backup photos update insurance ' +
  'ask about the contract cancel old subscription order printer ink clean the fridge'
).split(' ');

const LIST_ITEMS = ['milk', 'eggs', 'bread', 'coffee', 'apples', 'rice', 'soap', 'batteries', 'stamps', 'tape'];

/** A small seeded generator (mulberry32): numbers in [0, 1). @param {number} seed */
export function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** @param {() => number} r @param {number} lo @param {number} hi  whole number in lo..hi */
const int = (r, lo, hi) => lo + Math.floor(r() * (hi - lo + 1));
/** @template T @param {() => number} r @param {T[]} xs @returns {T} */
const pick = (r, xs) => xs[Math.floor(r() * xs.length)];

/** @param {() => number} r @param {number} n */
function words(r, n) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(pick(r, WORDS));
  out[0] = out[0][0].toUpperCase() + out[0].slice(1);
  return out.join(' ');
}

/**
 * A note text: mostly one-liners, then short lists and two-line notes, some with a highlight,
 * a few long paragraphs (what people paste in).
 * @param {() => number} r
 */
export function noteText(r) {
  const k = r();
  if (k < 0.45) return words(r, int(r, 2, 8));
  if (k < 0.6) return `${words(r, int(r, 1, 3))}\n${Array.from({ length: int(r, 2, 5) }, () => '- ' + pick(r, LIST_ITEMS)).join('\n')}`;
  if (k < 0.75) return `${words(r, int(r, 2, 5))} ==${words(r, int(r, 1, 3))}== ${words(r, int(r, 1, 6))}`;
  if (k < 0.92) return `${words(r, int(r, 3, 9))}\n${words(r, int(r, 3, 12))}`;
  return `${words(r, int(r, 30, 90))}.\n\n${words(r, int(r, 10, 40))}.`;
}

/** Local "YYYY-MM-DD" of a date. @param {Date} d */
export const ymd = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
/** @param {Date} d */
const iso = (d) => d.toISOString().replace(/\.\d+Z$/, 'Z');
/** @param {Date} now @param {number} days */
const dayFrom = (now, days) => new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);

/**
 * @typedef {object} Mix
 * @property {number} [seed]
 * @property {Date} [now]
 * @property {number} [dated]       share of notes with a due date (default 0.3)
 * @property {[number, number]} [dueDays]  due dates from .. to, days from today (default −20 .. 45)
 * @property {number} [tasks]       share of notes with a check box (default 0.25)
 * @property {number} [squares]     share of square cards (default 0.08)
 * @property {number} [placed]      strip: how many notes have a free position (default 12, or 15 %
 *                                  of a shorter strip; the strip keeps them within its height)
 * @property {string} [idPrefix]    ids are prefix + index (default "n")
 */

/**
 * One note record in the pages' JSON form.
 * @param {() => number} r @param {number} i @param {Mix & {now: Date}} m
 */
function baseNote(r, i, m) {
  const created = dayFrom(m.now, -int(r, 1, 900));
  const updated = new Date(created.getTime() + int(r, 0, 60) * 86400000);
  /** @type {Record<string, any>} */
  const n = {
    id: `${m.idPrefix ?? 'n'}${i}`, text: noteText(r), color: pick(r, COLORS),
    tilt: r() < 0.6 ? Math.round((r() * 3 - 1.5) * 10) / 10 : 0,
    hasCheckbox: false, done: false, due: '', dueDeadline: false,
    created: iso(created), updated: iso(updated > m.now ? m.now : updated),
  };
  if (r() < (m.tasks ?? 0.25)) {
    n.hasCheckbox = true;
    n.done = r() < 0.3;
  }
  if (r() < (m.dated ?? 0.3)) {
    const [from, to] = m.dueDays ?? [-20, 45];
    n.due = ymd(dayFrom(m.now, int(r, from, to)));
    n.dueDeadline = r() < 0.15;
    if (r() < 0.2) {
      n.startTime = `${int(r, 8, 18)}:${pick(r, ['00', '15', '30', '45'])}`;
      n.durationMin = pick(r, [15, 30, 60, 90]);
    }
  }
  if (r() < (m.squares ?? 0.08)) n.height = 236;
  return n;
}

/**
 * The strip: cards in list order, a few of them placed freely (anywhere in the list, placed
 * within the strip's first 800 px, as the strip clamps them to its height).
 * @param {number} count @param {Mix} [mix]
 */
export function stripNotes(count, mix = {}) {
  const m = { now: new Date(), ...mix };
  const r = rng(m.seed ?? 1);
  const placed = Math.min(count, m.placed ?? Math.min(12, Math.round(count * 0.15)));
  const every = placed ? count / placed : Infinity;
  return Array.from({ length: count }, (_, i) => {
    const n = baseNote(r, i, m);
    if (Math.floor(i % every) === 0 && i / every < placed) n.freePos = { x: int(r, 0, 30), y: int(r, 0, 740) };
    return n;
  });
}

/**
 * The board: `boxes` project boxes (ids "b" + index) first, then notes scattered over an area
 * that grows with their number; a share of them inside a box, a share dated as periods.
 * @param {number} count
 * @param {Mix & {boxes?: number, inBox?: number, periods?: number}} [mix]
 */
export function boardNotes(count, mix = {}) {
  const m = { now: new Date(), ...mix };
  const r = rng(m.seed ?? 2);
  const boxes = m.boxes ?? Math.ceil(count / 25);
  const side = Math.max(1100, Math.sqrt(count) * 60);
  const out = [];
  for (let b = 0; b < boxes; b++) {
    out.push({
      id: `b${b}`, text: `${words(r, int(r, 1, 3))}\n${words(r, int(r, 2, 6))}`, color: pick(r, COLORS), isProject: true,
      freePos: { x: (b % 8) * 260, y: Math.floor(b / 8) * 260 }, height: 236, tilt: 0,
      created: iso(dayFrom(m.now, -int(r, 30, 600))), updated: iso(dayFrom(m.now, -int(r, 0, 29))),
    });
  }
  for (let i = 0; i < count; i++) {
    const n = baseNote(r, i, m);
    n.freePos = { x: int(r, 0, side), y: int(r, 0, side * 0.7) };
    if (boxes && r() < (m.inBox ?? 0.2)) n.project = `b${int(r, 0, boxes - 1)}`;
    if (n.due && r() < (m.periods ?? 0.3)) {
      const start = new Date(`${n.due}T00:00`);
      n.dueStart = n.due;
      n.dueEnd = ymd(dayFrom(start, int(r, 1, 10)));
    }
    out.push(n);
  }
  return out;
}

/**
 * The archive: notes archived over the last `months` months (their `updated` is when), most
 * recent first as the store lists them; tasks are mostly done.
 * @param {number} count @param {Mix & {months?: number}} [mix]
 */
export function archiveNotes(count, mix = {}) {
  const m = { now: new Date(), tasks: 0.35, idPrefix: 'a', ...mix };
  const r = rng(m.seed ?? 3);
  const span = (m.months ?? 36) * 30.4;
  const out = [];
  for (let i = 0; i < count; i++) {
    const n = baseNote(r, i, m);
    if (n.hasCheckbox) n.done = r() < 0.85;
    const at = dayFrom(m.now, -Math.floor((i / count) * span) - int(r, 0, 2));
    at.setHours(int(r, 8, 22), int(r, 0, 59));
    n.updated = iso(at);
    if (n.created > n.updated) n.created = n.updated;
    out.push(n);
  }
  return out;
}

/** The same record as a note file (what the store writes). @param {Record<string, any>} n */
export function noteFile(n) {
  const lines = ['---', `id: ${n.id}`, `color: ${n.color || 'p-yellow'}`];
  if (n.freePos) lines.push(`x: ${n.freePos.x}`, `y: ${n.freePos.y}`);
  lines.push(`tilt: ${n.tilt || 0}`);
  if (n.height) lines.push(`height: ${n.height}`);
  lines.push(`checkbox: ${!!n.hasCheckbox}`, `done: ${!!n.done}`);
  if (n.due) lines.push(`due: ${n.dueStart || n.due}`);
  if (n.dueStart) lines.push(`dueStart: ${n.dueStart}`);
  if (n.dueEnd) lines.push(`dueEnd: ${n.dueEnd}`);
  if (n.dueDeadline) lines.push('dueDeadline: true');
  if (n.startTime) lines.push(`startTime: ${n.startTime}`);
  if (n.durationMin) lines.push(`durationMin: ${n.durationMin}`);
  if (n.created) lines.push(`created: ${n.created}`);
  if (n.updated) lines.push(`updated: ${n.updated}`);
  if (n.project) lines.push(`project: ${n.project}`);
  if (n.isProject) lines.push('isProject: true');
  lines.push('---', n.text, '');
  return lines.join('\n');
}

/**
 * Note files by path below the notes folder, as the e2e harness takes them.
 * @param {string} scope @param {Record<string, any>[]} notes
 * @returns {Record<string, string>}
 */
export function filesOf(scope, notes) {
  return Object.fromEntries(notes.map((n) => [`${scope}/${n.id}.md`, noteFile(n)]));
}
