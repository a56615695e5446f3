// The page's first link, for a reader who comes to it by keyboard or by a screen
// reader: past the intro, which waits for any key, to the document, whose text it
// gives the focus to so that it is read from there. Past the intro already, it goes
// to the text alone.
export function wireSkipLink(link, text, { atIntro, leaveIntro }) {
  link.addEventListener("click", (event) => {
    event.preventDefault();
    if (atIntro()) leaveIntro();
    text.focus();
  });
}
