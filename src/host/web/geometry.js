// The PC's colour text screen: 80 x 25 cells, each 16 scan lines high and 8 dots
// wide, as the canvas draws them.
export const COLUMNS = 80;
export const ROWS = 25;
export const CELL_WIDTH = 8;
export const CELL_HEIGHT = 16;
