// The PC speaker's beep, for the console's BELs: a square wave at the BIOS's 896 Hz,
// an eighth of a second, one after another.
const BEEP_HZ = 896;
const BEEP_SECONDS = 0.125;

export class Bell {
  constructor() {
    this.rung = 0;      // beeps asked for, heard or not
    this.audio = null;  // made at the first beep: a page that never beeps needs none
  }

  ring(count) {
    this.rung += count;
    if (typeof AudioContext === "undefined") return;
    this.audio ??= new AudioContext();
    for (let i = 0; i < count; ++i) {
      const tone = this.audio.createOscillator();
      tone.type = "square";
      tone.frequency.value = BEEP_HZ;
      const gain = this.audio.createGain();
      gain.gain.value = 0.1;
      tone.connect(gain).connect(this.audio.destination);
      const start = this.audio.currentTime + i * 2 * BEEP_SECONDS;
      tone.start(start);
      tone.stop(start + BEEP_SECONDS);
    }
  }
}
