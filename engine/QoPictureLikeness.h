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

// The score of a picture, and the grid its pixels were found drawn on (blocks of 1, 2, 4
// or 8 pixels across and down), where it was measured.
struct TQoLikeness {
  int32_t BlockWidth = 1, BlockHeight = 1;
  int32_t Score = 0;  // 0 (noise) to 100 (coherent picture)
};

// Measures bmp: every row of a screen, evenly spread bands of rows of a larger picture.
TQoLikeness QoMeasureLikeness(const TQoBitmap& bmp);

// The score a claim told by size alone must reach: lower when the file's extension is
// the format's own.
int32_t QoLikenessThreshold(bool ownExtension);

// Ranks a candidate list that detection built in registry order: claims under a generic
// name (".bin") rank as told by size, the list is sorted by rating, and then, unless a
// claim has a signature, the claims that rest on size or structure alone (the size bit
// without the signature bit) are decoded and measured: those that fail go to
// list.SetAside (or, when forced, after the others), and equal ratings are ordered by
// score.
void QoJudgeCandidates(TQoSourceEngineList& list, bool force);
