#pragma once
// Does a decoded screen look like a picture? Many old formats have no signature: a file
// is taken for a screen because its length is a screen's length, and ROMs, fonts, tables
// and code often have exactly those lengths. Decoded, a real screen is coherent (pixels
// repeat their neighbours across and down, at the layout's true row stride), while code
// and data shown as a screen are not. Detection measures each claim that rests on size
// alone and sets aside those whose pictures fail.

#include <cstdint>

#include "color/QoBitmap.h"

class TQoSourceEngineList;

// The statistics behind the score, for the tool's info and for tuning.
struct TQoLikeness {
  double SameAcross = 0;    // share of horizontally neighbouring pixels that are equal
  double SameDown = 0;      // share of vertically neighbouring pixels that are equal
  double SameByChance = 0;  // the share two pixels drawn at random would be equal
  int32_t BlockWidth = 1, BlockHeight = 1;  // the grid the picture's pixels are drawn on
  double NearAcross = 0;                    // share of pixels equal to one of the two to their left
  double NearDown = 0;                      // share of pixels equal to one of the two above them
  double CellSame = 0;                      // share of neighbouring tiles of the same main colour
  double CellChance = 0;                    // the chance two tiles drawn at random share it
  int32_t Colors = 0;                       // distinct values seen
  int32_t Score = 0;                        // 0 (noise) to 100 (coherent picture)
};

// Measures bmp (every row, at most kQoLikenessMaxPixels pixels by sampling rows).
TQoLikeness QoMeasureLikeness(const TQoBitmap& bmp);

// The score a claim told by size alone must reach: lower when the file's extension is
// the format's own.
int32_t QoLikenessThreshold(bool ownExtension);

// Judges the claims of a sorted candidate list that rest on size or structure alone (the
// size bit without the signature bit): decodes and measures them, sets aside those that
// fail into list.SetAside (or, when forced, moves them after the others), and orders
// candidates of equal rating by score. A list with a signature claim is left untouched.
void QoJudgeCandidates(TQoSourceEngineList& list, bool force);
