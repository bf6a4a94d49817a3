// When long work may run on the page's thread without holding up what the
// user sees: the next task, after the next frame is painted, or when the
// page is idle.

// An idle period this long comes only when no frame is due: the page is
// not drawing a score, say.
const LONG_IDLE_MS = 40;

export function nextTask() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// Resolves in a task after the next frame is painted, where long work no
// longer holds back a press's answer on screen.
export function afterPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Resolves once the page is idle, or after two seconds at the latest (in the
// next task where the browser does not tell).
export function whenIdle() {
  return new Promise((resolve) => {
    if (window.requestIdleCallback) requestIdleCallback(resolve, { timeout: 2000 });
    else setTimeout(resolve, 0);
  });
}

// Resolves in the page's next long idle period (in the next task where the
// browser does not tell).
export function whenLongIdle() {
  return new Promise((resolve) => {
    if (!window.requestIdleCallback) {
      setTimeout(resolve, 0);
      return;
    }
    const wait = (deadline) => {
      if (deadline.timeRemaining() < LONG_IDLE_MS) requestIdleCallback(wait);
      else resolve();
    };
    requestIdleCallback(wait);
  });
}
