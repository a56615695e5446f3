// Which look the screen is drawn in (geometry.js): the one a link names
// (?look=9-dot or ?look=8-dot), else the one last chosen in this browser, else 8-dot;
// and the control that chooses it, which remembers the choice for the next visit and
// puts it in the page's address, so that a link to the page carries it.
import { LOOKS } from "./geometry.js";

const PARAMETER = "look";
const REMEMBERED = "qvxnfo.look";
export const DEFAULT_LOOK = "8-dot";

// Storage can be refused (a browser's private mode, a page opened as a file): the
// choice is then this visit's only.
function remembered() {
  try {
    return localStorage.getItem(REMEMBERED);
  } catch {
    return null;
  }
}

export function initialLook(address) {
  for (const name of [new URL(address).searchParams.get(PARAMETER), remembered()])
    if (Object.hasOwn(LOOKS, name)) return name;
  return DEFAULT_LOOK;
}

// `checkbox`: checked for 9-dot; `chosen(name)` once the person changes it.
export function wireLookControl(checkbox, name, chosen) {
  checkbox.checked = name === "9-dot";
  // A click leaves the keys with the screen.
  checkbox.closest("label").addEventListener("pointerdown", (event) => event.preventDefault());
  checkbox.addEventListener("change", () => {
    const look = checkbox.checked ? "9-dot" : "8-dot";
    try {
      localStorage.setItem(REMEMBERED, look);
    } catch {
      // this visit's choice only
    }
    const address = new URL(location.href);
    address.searchParams.set(PARAMETER, look);
    history.replaceState(history.state, "", address);
    chosen(look);
  });
}
