// The end of a run: the page keeps the last frame and offers to run again, and once
// the offer is taken the program starts afresh on a new machine.
export class RunAgain {
  // `started()`: the page's part of a new run, before the program resumes.
  constructor(button, started) {
    this.button = button;
    this.resume = null;  // resumes the program once the person asks to run again
    button.addEventListener("click", () => {
      const resume = this.resume;
      if (!resume) return;
      this.resume = null;
      button.hidden = true;
      started();
      resume();
    });
  }

  offer(resume) {
    this.resume = resume;
    this.button.hidden = false;
    this.button.focus();
  }

  get ended() {
    return this.resume !== null;
  }
}
