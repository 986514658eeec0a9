// Rectangles exchanged with the shell, in CSS pixels of the window's content area.

export interface ContentBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}
