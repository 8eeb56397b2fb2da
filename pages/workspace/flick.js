// The two-finger vertical flick that steps the drawer: one flick, one step. Pure reducer over
// wheel samples; the page feeds it only events it has not already filtered out.

export const FLICK_THRESHOLD = 80;
export const FLICK_COOLDOWN_MS = 700;
export const FLICK_IDLE_RESET_MS = 200;

/**
 * @typedef {{acc: number, lastWheelAt: number, lastStepAt: number}} FlickState
 */

/** @returns {FlickState} */
export const initialFlick = () => ({ acc: 0, lastWheelAt: -Infinity, lastStepAt: -Infinity });

/**
 * @param {FlickState} s
 * @param {{dx: number, dy: number, t: number}} ev wheel deltas and time in ms
 * @returns {{state: FlickState, step: -1|0|1}} +1 opens one step, -1 closes one step
 */
export function reduceFlick(s, ev) {
  const ax = Math.abs(ev.dx);
  const ay = Math.abs(ev.dy);
  if (ay < 4 || ay <= 1.5 * ax) return { state: s, step: 0 };
  if (ev.t - s.lastStepAt < FLICK_COOLDOWN_MS) return { state: s, step: 0 };
  const base = ev.t - s.lastWheelAt > FLICK_IDLE_RESET_MS ? 0 : s.acc;
  const acc = base + ev.dy;
  if (Math.abs(acc) >= FLICK_THRESHOLD) {
    // Fingers moving down (natural scrolling) give negative deltas and open the drawer.
    return { state: { acc: 0, lastWheelAt: ev.t, lastStepAt: ev.t }, step: acc < 0 ? 1 : -1 };
  }
  return { state: { acc, lastWheelAt: ev.t, lastStepAt: s.lastStepAt }, step: 0 };
}
