/* The frame number that the numbered test cameras draw into each picture, and its
 * reading back from a picture as shown: one band of black and white cells across the
 * whole width, low in the picture, where the gauge draws nothing over it.
 *
 * The number's 16 bits, most significant first, are two cells each: a 1 is a white
 * cell then a black one, a 0 a black cell then a white one. A pair whose two cells do
 * not differ clearly reads as no number, so that a picture without the band (or one
 * half overwritten) is not taken for a number. Numbers wrap after 65535 (36 minutes at
 * 30 frames a second).
 *
 * The band covers rows [7/8, 15/16) of the picture's height; cell i covers columns
 * [i * w / 32, (i + 1) * w / 32). Stretched or shrunk with the picture, it keeps its
 * place in fractions of the picture, so a reader finds it in a window the picture fills.
 * A reader measures the middle half of each cell in both directions, away from the
 * blur and ringing at the cells' edges that scaling and JPEG leave.
 *
 * Plain C with inline functions: the camera plugin (C) and the benchmark's tools (C++)
 * share it. */
#ifndef PG_FRAME_CODE_H
#define PG_FRAME_CODE_H

#define PG_FRAME_CODE_BITS 16
#define PG_FRAME_CODE_CELLS (2 * PG_FRAME_CODE_BITS)
/* Numbers are taken modulo this. */
#define PG_FRAME_CODE_MODULO (1L << PG_FRAME_CODE_BITS)
/* The least difference of brightness (0-255) between the two cells of a pair. */
#define PG_FRAME_CODE_CONTRAST 64

/* First row of the band in a picture h rows high, and the row after its last. */
static inline int
pg_frame_code_top (int h)
{
  return (int) ((long) h * 7 / 8);
}

static inline int
pg_frame_code_bottom (int h)
{
  return (int) ((long) h * 15 / 16);
}

/* First column of cell i (0 to PG_FRAME_CODE_CELLS; the last gives the band's end) in
 * a picture w columns wide. */
static inline int
pg_frame_code_cell_left (int i, int w)
{
  return (int) ((long) i * w / PG_FRAME_CODE_CELLS);
}

/* Whether cell i is white in the band of number n. */
static inline int
pg_frame_code_cell_white (long n, int i)
{
  int bit = (int) ((n % PG_FRAME_CODE_MODULO) >> (PG_FRAME_CODE_BITS - 1 - i / 2)) & 1;
  return (i & 1) ? !bit : bit;
}

/* The number from the brightness (0-255) of the PG_FRAME_CODE_CELLS cells; -1 when a
 * pair's cells do not differ by PG_FRAME_CODE_CONTRAST or more. */
static inline long
pg_frame_code_decode (const int *level)
{
  long n = 0;
  int i;
  for (i = 0; i < PG_FRAME_CODE_BITS; ++i) {
    int d = level[2 * i] - level[2 * i + 1];
    if (d < PG_FRAME_CODE_CONTRAST && -d < PG_FRAME_CODE_CONTRAST)
      return -1;
    n = 2 * n + (d > 0);
  }
  return n;
}

/* The part of cell i that a reader measures, in a picture of w x h: columns [*x0, *x1),
 * rows [*y0, *y1), the middle half of the cell each way (at least one pixel). */
static inline void
pg_frame_code_cell_middle (int i, int w, int h, int *x0, int *x1, int *y0, int *y1)
{
  int l = pg_frame_code_cell_left (i, w), r = pg_frame_code_cell_left (i + 1, w);
  int t = pg_frame_code_top (h), b = pg_frame_code_bottom (h);
  *x0 = l + (r - l) / 4;
  *x1 = r - (r - l) / 4;
  *y0 = t + (b - t) / 4;
  *y1 = b - (b - t) / 4;
  if (*x1 <= *x0)
    *x1 = *x0 + 1;
  if (*y1 <= *y0)
    *y1 = *y0 + 1;
}

#endif
