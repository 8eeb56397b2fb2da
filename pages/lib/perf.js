// Timing of page work for the console, switched on by "kova-perf-log" = "1" (read once at page
// start). Work that takes 5 ms or more writes "[kova-perf] {label}: {ms}ms".

/**
 * @param {{enabled: boolean, now?: () => number, log?: (line: string) => void}} opts
 * @returns {<T>(label: string, work: () => T) => T}
 */
export function perfTimer({ enabled, now = () => performance.now(), log = (line) => console.log(line) }) {
  return (label, work) => {
    if (!enabled) return work();
    const start = now();
    try {
      return work();
    } finally {
      const ms = now() - start;
      if (ms >= 5) log(`[kova-perf] ${label}: ${ms.toFixed(1)}ms`);
    }
  };
}
