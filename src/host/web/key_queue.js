// The keys the person types, each the whole sequence a terminal sends for it, queued
// until the program takes them; and the program's waits for them, which end when a
// key comes or their time is up. A page nobody sees wakes the program only for a
// key, and checks again once it is shown.
export class KeyQueue {
  constructor() {
    this.keys = [];         // typed and not yet taken, oldest first
    this.wake = null;       // resumes the program waiting for a key
    this.wakeTimer = null;
    this.closed = false;    // the run has ended: no key is queued until it runs again
    this.taken = 0;         // this run's keys taken: none yet is the intro
    this.waits = 0;         // the program's waits for a key, all runs'
    this.lastKeyMs = null;  // when the last key was queued (performance.now())
  }

  // Queues a key's bytes; answers whether it was queued.
  type(bytes) {
    if (!bytes || this.closed) return false;
    this.keys.push(bytes);
    this.lastKeyMs = performance.now();
    // Once the event is handled: keys that come in one go are queued together, and
    // the program takes them one at a time.
    queueMicrotask(() => this.resume());
    return true;
  }

  take() {
    const key = this.keys.shift() || null;
    if (key) ++this.taken;
    return key;
  }

  // `timeoutMs` negative: until a key.
  waitForKey(timeoutMs, wakeUp) {
    ++this.waits;
    this.wake = wakeUp;
    if (this.keys.length > 0) return this.resume();
    if (timeoutMs >= 0 && !document.hidden) this.wakeTimer = setTimeout(() => this.resume(), timeoutMs);
  }

  resume() {
    if (!this.wake) return;
    const wakeUp = this.wake;
    this.wake = null;
    clearTimeout(this.wakeTimer);
    wakeUp();
  }

  setHidden(hidden) {
    if (hidden) clearTimeout(this.wakeTimer);
    else this.resume();
  }

  // Whether every key typed has been taken.
  get idle() {
    return this.keys.length === 0;
  }

  close() {
    this.closed = true;
    this.keys.length = 0;
  }

  open() {
    this.closed = false;
    this.taken = 0;
  }
}
