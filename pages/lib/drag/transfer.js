// The one way a note changes scope (strip ⇄ board, strip ⇄ archive, archive → board, strip ⇄ trash).
//
//   sender                                   receiver (the side that will own the note)
//   ──────                                   ────────
//   "transfer-to-…" / "add-to-workspace" ─►  planIncoming: which notes, each once
//   (keeps its copy)                         moveNotes: note_move {from, to, note} per note
//                                            (the store writes the target, then removes the
//                                            source; a failed move leaves the file where it was)
//                                            takes in what moved, as already on disk
//   drops its copy, without a delete   ◄──  "transfer-confirmed" {id, ids: what moved, target}
//
// A note is therefore never missing from disk: until the move succeeded it is in its source
// folder and the sender still shows it; the sender forgets it only on the confirmation. With the
// receiver closed nothing is confirmed and the note simply stays. Moves inside one page (strip ⇄
// archive) use the same `moveNotes` and apply their change only once it has succeeded.
//
// Pure apart from the injected `call`; both pages and the node tests use it.

import { toSaveForm, normalizeNote, snapshotOf } from '../note/record.js';

/** @typedef {import('../note/record.js').Note} Note */
/** @typedef {import('../save/engine.js').SaveEngine} SaveEngine */
/** @typedef {'sticky' | 'workspace' | 'archive' | 'trash'} Scope */
/** @typedef {(command: string, args: any) => Promise<any>} Call  rejects with the error text */

/** A project's walk stops after this many steps, whatever the links say. */
export const SUBTREE_STEP_LIMIT = 5000;

/** The colour a note without one takes, so that a move never leaves it without a colour class. */
export const FALLBACK_COLOR = 'p-yellow';

/**
 * A project note and everything below it by `project` links, depth first, the root first. Any
 * other note is its own subtree. The walk visits each id once (cyclic links end it) and stops
 * after `limit` steps.
 * @template {{id: string, project?: string, isProject?: boolean}} T
 * @param {T} root
 * @param {T[]} notes  where to look for descendants
 * @param {number} [limit]
 * @returns {T[]}
 */
export function collectSubtree(root, notes, limit = SUBTREE_STEP_LIMIT) {
  if (!root.isProject) return [root];
  /** @type {Map<string, T[]>} */
  const children = new Map();
  for (const n of notes) {
    if (!n.project) continue;
    const list = children.get(n.project);
    if (list) list.push(n);
    else children.set(n.project, [n]);
  }
  /** @type {T[]} */
  const out = [];
  const seen = new Set();
  /** @type {T[]} */
  const stack = [root];
  let steps = 0;
  while (stack.length && steps < limit) {
    const n = /** @type {T} */ (stack.pop());
    steps++;
    if (seen.has(n.id)) continue;
    seen.add(n.id);
    out.push(n);
    const kids = children.get(n.id);
    // reversed onto the stack, so the first child is walked first
    if (kids) for (let i = kids.length - 1; i >= 0; i--) stack.push(kids[i]);
  }
  return out;
}

/**
 * The notes a receiver takes in: the dropped note first, then each member of its subtree once,
 * leaving out the note itself, ids repeated in the list and ids the receiver already holds.
 * Members without a colour get the fallback colour; members keep their own `project` and
 * position (that is how a box arrives with its contents).
 * @param {Note} note  the dropped note, already placed by the receiver
 * @param {unknown} subtree  as it came in the event
 * @param {Set<string>} present  ids the receiving scope already holds
 * @returns {Note[]}
 */
export function planIncoming(note, subtree, present) {
  const out = [note];
  const taken = new Set([note.id]);
  for (const raw of Array.isArray(subtree) ? subtree : []) {
    if (!raw || typeof raw !== 'object' || typeof raw.id !== 'string' || raw.id === '') continue;
    if (taken.has(raw.id) || present.has(raw.id)) continue;
    taken.add(raw.id);
    out.push(withColor(normalizeNote(raw)));
  }
  return out;
}

/**
 * A note from an event, as the receiver keeps it: normalised, with a colour.
 * @param {unknown} raw
 * @returns {Note | null}  null when the payload holds no note with an id
 */
export function incomingNote(raw) {
  if (!raw || typeof raw !== 'object' || typeof (/** @type {any} */ (raw)).id !== 'string') return null;
  if ((/** @type {any} */ (raw)).id === '') return null;
  return withColor(normalizeNote(raw));
}

/** @param {Note} n */
function withColor(n) {
  if (typeof n.color !== 'string' || n.color === '') n.color = FALLBACK_COLOR;
  return n;
}

/**
 * @typedef {object} MoveOutcome
 * @property {Note[]} moved  on disk in the target scope now, in the order given
 * @property {Note[]} failed  still in their source scope
 * @property {string} error  the first failure's text, '' when none failed
 */

/**
 * Moves the notes' files from one scope to another, one after the other. When the first note
 * (the one dropped) cannot move, nothing else is tried: its subtree must not arrive without it.
 * Run it inside the page's save chain, so no save pass sees a file between two folders.
 * @param {Call} call
 * @param {Scope} from
 * @param {Scope} to
 * @param {Note[]} notes
 * @returns {Promise<MoveOutcome>}
 */
export async function moveNotes(call, from, to, notes) {
  /** @type {MoveOutcome} */
  const out = { moved: [], failed: [], error: '' };
  for (let i = 0; i < notes.length; i++) {
    const note = notes[i];
    try {
      await call('note_move', { from, to, note: toSaveForm(note) });
      out.moved.push(note);
    } catch (e) {
      if (!out.error) out.error = String(e);
      if (i === 0) {
        out.failed.push(...notes);
        return out;
      }
      out.failed.push(note);
    }
  }
  return out;
}

/**
 * `moveNotes` in a page's save chain. What moved is recorded as written in the target scope (and
 * forgotten in every other) and handed to `takeIn` before any other save work runs, so no pass
 * writes it again, nor deletes it, nor sees it between two folders.
 * @param {SaveEngine} engine
 * @param {Call} call
 * @param {Scope} from
 * @param {Scope} to
 * @param {Note[]} notes
 * @param {(moved: Note[]) => void} takeIn  puts the moved notes into the page's state
 * @returns {Promise<MoveOutcome>}
 */
export function moveInChain(engine, call, from, to, notes, takeIn) {
  return engine.enqueue(async () => {
    const out = await moveNotes(call, from, to, notes);
    for (const n of out.moved) {
      engine.forget(n.id);
      if (engine.scopes.includes(to)) engine.restoreSnapshot(to, n.id, snapshotOf(n));
    }
    if (out.moved.length) takeIn(out.moved);
    return out;
  });
}

/**
 * The ids a "transfer-confirmed" names: its `ids` when it has them, else its `id`.
 * @param {any} p
 * @returns {string[]}
 */
export function confirmedIds(p) {
  if (Array.isArray(p?.ids)) return p.ids.filter((/** @type {unknown} */ x) => typeof x === 'string');
  return typeof p?.id === 'string' ? [p.id] : [];
}

/**
 * A list without the given ids, and what was taken out.
 * @template {{id: string}} T
 * @param {T[]} list
 * @param {Iterable<string>} ids
 * @returns {{kept: T[], taken: T[]}}
 */
export function takeOut(list, ids) {
  const drop = new Set(ids);
  /** @type {T[]} */ const kept = [];
  /** @type {T[]} */ const taken = [];
  for (const n of list) (drop.has(n.id) ? taken : kept).push(n);
  return { kept, taken };
}

/**
 * How long the strip has to answer a hand-over (take a note, restore one from the archive) before
 * the board concludes its page is not running and moves the file itself.
 */
export const STRIP_ANSWER_MS = 1500;

/**
 * Whether an event matching `match` is heard within `ms`. The listener is removed either way,
 * also when `listen` hands it back only after the answer came.
 * @param {(name: string, fn: (payload: any) => void) => unknown} listen
 * @param {string} name
 * @param {(payload: any) => boolean} match
 * @param {number} ms
 * @returns {Promise<boolean>}
 */
export function heardWithin(listen, name, match, ms) {
  return new Promise((resolve) => {
    /** @type {(() => void) | null} */
    let off = null;
    let done = false;
    /** @param {boolean} v */
    const finish = (v) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      off?.();
      resolve(v);
    };
    const timer = setTimeout(() => finish(false), ms);
    Promise.resolve(listen(name, (p) => { if (match(p)) finish(true); })).then((unlisten) => {
      off = typeof unlisten === 'function' ? /** @type {() => void} */ (unlisten) : null;
      if (done) off?.();
    });
  });
}
