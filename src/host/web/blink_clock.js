// Whether the screen may blink now. As GTK's cursor blink timeout has it, the blinking
// stops, shown steady, once nobody has touched the page for a while, so that a page
// left alone costs nothing; and nothing blinks on a page nobody can see.
export class BlinkClock {
  static TIMEOUT_MS = 10000;

  // `changed()`: called whenever `awake` turns.
  constructor(changed) {
    this.changed = changed;
    this.hidden = false;
    this.until = 0;      // performance.now() when the blinking stops
    this.timer = null;   // the one timer, at `until`
    this.restart();
  }

  get awake() {
    return !this.hidden && performance.now() < this.until;
  }

  // Input: the blinking starts again, for as long again.
  wake() {
    const was = this.awake;
    this.restart();
    if (!was) this.changed();
  }

  restart() {
    this.until = performance.now() + BlinkClock.TIMEOUT_MS;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.changed(), BlinkClock.TIMEOUT_MS);
  }

  setHidden(hidden) {
    if (hidden === this.hidden) return;
    this.hidden = hidden;
    this.changed();
  }
}
