// The PC's colour text screen: 80 x 25 cells, each 16 scan lines high; and the two
// looks the page draws it in. "8-dot", the default, is the character generator's
// cells as the bytes make them, 8 dots wide, in square pixels. "9-dot" is what a
// VGA's monitor showed: cells 9 dots wide, the line-drawing characters C0h to DFh
// carrying their eighth column into the ninth so that frames and blocks join, 720 x
// 400 on a 4:3 tube, each pixel 1.35 times as tall as it is wide.
export const COLUMNS = 80;
export const ROWS = 25;
export const CELL_HEIGHT = 16;

// `aspect`: a pixel's height as shown, over its width; `exact`: the fewest whole
// device pixels across and down that show one pixel at (about) that aspect.
export const LOOKS = {
  "8-dot": { cellWidth: 8, aspect: 1, exact: [1, 1] },
  "9-dot": { cellWidth: 9, aspect: 1.35, exact: [3, 4] },
};
