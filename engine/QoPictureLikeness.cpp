#include "engine/QoPictureLikeness.h"

// The measure. A screen's pixels are compared as colours (three bits a channel), on the
// grid they are drawn on (blocks of 2, 4 or 8 pixels that are always equal count once;
// attribute cells shown as a fine check of their two colours count as one cell), and only
// outside 8 x 8 tiles of one colour, where a picture's detail is (a blank ROM with a little
// code in it is judged by its code). Agreements are set against chance, each as a share
// of the room above chance, (agreement - chance) / (1 - chance):
//   - across: a pixel equals its left neighbour (chance: the share of equal pairs its
//     colour counts give), or one of the two to its left (dithered areas repeat at two;
//     that pair agrees by chance with 1 - (1 - chance)^2), whichever is further above;
//   - down: the same with the pixels above, which fails when the row stride is wrong,
//     the telling mark of code or tables shown as a screen;
//   - cells: neighbouring tiles share one of their two main colours, the colour most
//     tiles hold (a background) left out, more often than two tiles drawn at random do.
//     This fails for attribute screens of random colours, each cell coherent inside as it
//     has two colours, but cells that do not agree; it is skipped where the tiles' colours
//     are few (chance 0.4 or more), as in a logo of three colours.
// The score is 100 times the weakest of the three. A picture of one colour scores 0.
//
// The thresholds come from the development data: the sample pictures told by size (the
// 74 claims right before the judge, and the rows of raw, partial and teletext screens),
// the 65 real non-pictures of the samples and 450 synthetic ones (executables, compressed
// files, licence texts and random bytes cut to each length a size-only claim then took).
// Right claims score 20 to 100, most above 40; the lowest are dithered screens (Apple II
// double hi-res 24 and 32, a BBC demo's stripes 24) and a 64 x 48 multicolour screen (13,
// named .stl). Non-pictures mostly score below 15; the highest are ROMs of zeros with a
// little code (23 and 40), a 768-byte palette and fonts taken for ZX attributes (47, 21)
// and a BBC disc image of two test cards (27). With 20 for a claim without its own name
// and 12 with it, 59 of the 65 real non-pictures (91%) and 432 of the 450 synthetic ones
// (96%) are declined, and every right claim passes.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "engine/QoSourceEngine.h"

namespace {

// Enough pixels to judge a screen (a 256 x 192 screen whole, a quarter of a 640 x 400 one,
// in evenly spread bands of rows), and a bound on the work for any picture.
constexpr int64_t kMaxPixels = 64 * 1024;

// Detection decodes at most this many claims of one file. The most size-only claims any
// length draws is 22 (16384 bytes, the screen size of many machines); a crafted file
// cannot raise it, as the claims come from the registry's classes, but the bound keeps
// the cost stated: claims beyond it are set aside unmeasured.
constexpr int kMaxMeasured = 32;

// How much more a claim must score to rank before an equally rated one registered first.
constexpr int32_t kOrderMargin = 10;

// A colour reduced to three bits a channel: pixels that look alike compare equal, also
// where a palette holds one colour under several indices or a picture of many colours
// changes index between neighbours that look alike.
uint16_t Reduced(uint32_t rgb) {
  return static_cast<uint16_t>(((rgb >> 21) & 7) << 6 | ((rgb >> 13) & 7) << 3 | ((rgb >> 5) & 7));
}

// Rows are measured in bands of this many, so that a sampled large picture still has
// neighbours above and below, also on a grid of blocks eight pixels high.
constexpr int32_t kBand = 64;

// How far above chance an agreement is, as a share of the room above chance: 0 for noise,
// 1 when every neighbour agrees. Chance near 1 leaves no room to tell anything.
double AboveChance(double same, double byChance) {
  if (byChance >= 0.999) return 0.0;
  return std::clamp((same - byChance) / (1.0 - byChance), 0.0, 1.0);
}

// Neighbour agreement of a set of pixels, and their colours.
struct TAgreement {
  std::array<uint32_t, 512> Histogram{};
  int64_t Pixels = 0;
  int64_t Across = 0, SameAcross = 0, NearAcross = 0;  // left, one of the two to the left
  int64_t Down = 0, SameDown = 0, NearDown = 0;        // above, one of the two above

  static double Share(int64_t part, int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  }
  // The share of pairs of these pixels that are equal by chance, from their colour counts.
  double Chance() const {
    double chance = 0;
    for (uint32_t count : Histogram) {
      const double share = Share(count, Pixels);
      chance += share * share;
    }
    return chance;
  }
  // The weaker of the agreement across and down above chance; a pair of neighbours (one
  // or two away, for dithered areas) agrees by chance with 1 - (1 - chance)^2. Too few
  // pixels, or pixels of one colour, tell nothing: 0.
  double Score() const {
    if (Pixels < 64 || Across == 0 || Down == 0) return 0.0;
    const double chance = Chance();
    const double pairChance = 1.0 - (1.0 - chance) * (1.0 - chance);
    const double across = std::max(AboveChance(Share(SameAcross, Across), chance),
                                   AboveChance(Share(NearAcross, Across), pairChance));
    const double down = std::max(AboveChance(Share(SameDown, Down), chance),
                                 AboveChance(Share(NearDown, Down), pairChance));
    return std::min(across, down);
  }
};

}  // namespace

TQoLikeness QoMeasureLikeness(const TQoBitmap& bmp) {
  TQoLikeness result;
  const int32_t width = bmp.Width;
  const int32_t height = bmp.Height;
  if (width < 2 || height < 2) return result;
  std::array<uint16_t, 256> colorOf{};
  const bool indexed = bmp.BitsPerPixel <= 8 && bmp.Palette;
  if (indexed) {
    for (int i = 0; i < 256; ++i) {
      colorOf[static_cast<std::size_t>(i)] =
          i < bmp.Palette->GetCount() ? Reduced(bmp.Palette->GetRGBQuad(i)) : 0;
    }
  }
  // The bands measured: every row of a picture up to kMaxPixels, else at least two bands
  // spread evenly from top to bottom.
  const int64_t pixels = static_cast<int64_t>(width) * height;
  const int64_t bandCount = (height + kBand - 1) / kBand;
  const int64_t sampled =
      pixels <= kMaxPixels || bandCount <= 2
          ? bandCount
          : std::clamp<int64_t>(kMaxPixels / (int64_t{kBand} * width), 2, bandCount);
  const bool contiguous = sampled == bandCount;  // bands follow each other without a gap
  std::vector<int32_t> bandStarts;
  for (int64_t i = 0; i < sampled; ++i) {
    bandStarts.push_back(contiguous ? static_cast<int32_t>(i * kBand)
                                    : static_cast<int32_t>(i * (height - kBand) / (sampled - 1)));
  }
  const auto w = static_cast<std::size_t>(width);
  std::vector<uint16_t> cells;  // bands of kBand rows (fewer in a last short band)
  std::size_t filled = 0;
  cells.resize(static_cast<std::size_t>(sampled * kBand * width));
  std::vector<int32_t> bandRows;
  {
    // Indexed rows are read from their packed bytes straight into colours; other kinds
    // through a row of values.
    std::vector<uint32_t> line(indexed ? 0 : w);
    for (int32_t y0 : bandStarts) {
      const int32_t n = std::min(kBand, height - y0);
      bandRows.push_back(n);
      for (int32_t r = 0; r < n; ++r) {
        uint16_t* out = cells.data() + filled;
        if (indexed && bmp.BitsPerPixel == 8) {
          const uint8_t* bytes = bmp.GetScanLine(y0 + r);
          for (std::size_t x = 0; x < w; ++x) out[x] = colorOf[bytes[x]];
        } else if (indexed && bmp.BitsPerPixel == 4) {
          const uint8_t* bytes = bmp.GetScanLine(y0 + r);
          for (std::size_t x = 0; x + 1 < w; x += 2) {
            out[x] = colorOf[bytes[x / 2] >> 4];
            out[x + 1] = colorOf[bytes[x / 2] & 15];
          }
          if (w & 1) out[w - 1] = colorOf[bytes[w / 2] >> 4];
        } else if (indexed && bmp.BitsPerPixel == 1) {
          const uint8_t* bytes = bmp.GetScanLine(y0 + r);
          for (std::size_t x = 0; x < w; ++x) out[x] = colorOf[(bytes[x / 8] >> (7 - x % 8)) & 1];
        } else {
          line.resize(w);
          bmp.GetRow(y0 + r, line.data());
          for (std::size_t x = 0; x < w; ++x) {
            out[x] = indexed ? colorOf[line[x] & 0xFF] : Reduced(line[x]);
          }
        }
        filled += w;
      }
    }
  }
  cells.resize(filled);
  // Pixels drawn as blocks (doubled, or one attribute colour filling a cell) hold their
  // information at the block grid: measure there.
  const auto uniformAcross = [&](int b) {
    if (width < 2 * b) return false;
    for (std::size_t row = 0; row * w < cells.size(); ++row) {
      const uint16_t* line = cells.data() + row * w;
      for (std::size_t x0 = 0; x0 + static_cast<std::size_t>(b) <= w;
           x0 += static_cast<std::size_t>(b)) {
        for (int i = 1; i < b; ++i) {
          if (line[x0 + static_cast<std::size_t>(i)] != line[x0]) return false;
        }
      }
    }
    return true;
  };
  const auto uniformDown = [&](int b) {
    if (height < 2 * b) return false;
    std::size_t at = 0;
    for (int32_t n : bandRows) {
      for (int32_t r = 0; r + b <= n; r += b) {
        const uint16_t* first = cells.data() + at + static_cast<std::size_t>(r) * w;
        for (int i = 1; i < b; ++i) {
          if (!std::equal(first, first + w, first + static_cast<std::size_t>(i) * w)) return false;
        }
      }
      at += static_cast<std::size_t>(n) * w;
    }
    return true;
  };
  // Cells that show their two colours as a fine check (a picture of attributes alone)
  // repeat every second pixel across and down inside each 8 x 8 cell.
  const auto checkedCells = [&]() {
    if (width < 16 || height < 16) return false;
    std::size_t at = 0;
    for (int32_t n : bandRows) {
      for (int32_t r = 0; r + 8 <= n; ++r) {
        const uint16_t* line = cells.data() + at + static_cast<std::size_t>(r) * w;
        for (std::size_t x = 0; x + 2 < w; ++x) {
          if (x % 8 < 6 && line[x] != line[x + 2]) return false;
          if (r % 8 < 6 && line[x] != line[x + 2 * w]) return false;
        }
      }
      at += static_cast<std::size_t>(n) * w;
    }
    return true;
  };
  int bx = 1, by = 1;
  for (int b : {8, 4, 2}) {
    if (bx == 1 && uniformAcross(b)) bx = b;
    if (by == 1 && uniformDown(b)) by = b;
  }
  if (bx == 1 && by == 1 && checkedCells()) bx = by = 8;
  result.BlockWidth = bx;
  result.BlockHeight = by;

  // The picture on its block grid: rows of gridWidth colours, each row's band kept so that
  // neighbours are only taken inside a band.
  const std::size_t gridWidth =
      (w + static_cast<std::size_t>(bx) - 1) / static_cast<std::size_t>(bx);
  std::vector<uint16_t> blocks;  // the grid when it is coarser than the pixels
  std::vector<int32_t> rowBand;
  for (std::size_t band = 0, start = 0; band < bandRows.size(); ++band) {
    for (int32_t r = 0; r < bandRows[band]; r += by) {
      rowBand.push_back(static_cast<int32_t>(band));
      if (bx == 1 && by == 1) continue;
      const uint16_t* line = cells.data() + start + static_cast<std::size_t>(r) * w;
      for (std::size_t x = 0; x < w; x += static_cast<std::size_t>(bx)) blocks.push_back(line[x]);
    }
    start += static_cast<std::size_t>(bandRows[band]) * w;
  }
  const uint16_t* grid = bx == 1 && by == 1 ? cells.data() : blocks.data();
  const std::size_t gridRows = rowBand.size();

  // The tiles of 8 x 8 pixels on the grid (whole ones, inside one band): whether each is
  // of one colour, and its two main colours (the lower of equals).
  const std::size_t tileWidth = std::max<std::size_t>(1, 8 / static_cast<std::size_t>(bx));
  const std::size_t tileHeight = std::max<std::size_t>(1, 8 / static_cast<std::size_t>(by));
  const std::size_t tilePixels = tileWidth * tileHeight;
  const std::size_t tilesAcross = gridWidth / tileWidth;
  std::vector<int32_t> tileRowOf(gridRows, -1);
  std::vector<uint8_t> tileFlat;
  std::vector<uint32_t> tileMain;
  std::vector<int32_t> tileBand;
  {
    // Counts of the colours of the tile at hand, and the colours it holds in the order
    // first seen; a count is current when its stamp is.
    std::array<uint16_t, 512> seen{};
    std::array<uint32_t, 512> stamp{};
    std::vector<uint16_t> held;
    held.reserve(tilePixels);
    uint32_t tile = 0;
    for (std::size_t y0 = 0; y0 + tileHeight <= gridRows; y0 += tileHeight) {
      if (rowBand[y0] != rowBand[y0 + tileHeight - 1]) continue;
      const auto tileRow = static_cast<int32_t>(tileBand.size());
      tileBand.push_back(rowBand[y0]);
      for (std::size_t r = 0; r < tileHeight; ++r) tileRowOf[y0 + r] = tileRow;
      for (std::size_t x0 = 0; x0 + tileWidth <= tilesAcross * tileWidth; x0 += tileWidth) {
        ++tile;
        held.clear();
        for (std::size_t r = 0; r < tileHeight; ++r) {
          const uint16_t* line = grid + (y0 + r) * gridWidth + x0;
          for (std::size_t i = 0; i < tileWidth; ++i) {
            const uint16_t v = line[i];
            if (stamp[v] != tile) {
              stamp[v] = tile;
              seen[v] = 0;
              held.push_back(v);
            }
            ++seen[v];
          }
        }
        // The most frequent colour and the next, the lower of equals.
        uint16_t main = held[0], mainCount = seen[held[0]];
        for (uint16_t v : held) {
          if (seen[v] > mainCount || (seen[v] == mainCount && v < main)) {
            main = v;
            mainCount = seen[v];
          }
        }
        uint16_t second = main, secondCount = 0;
        for (uint16_t v : held) {
          if (v != main && (seen[v] > secondCount || (seen[v] == secondCount && v < second))) {
            second = v;
            secondCount = seen[v];
          }
        }
        // A tile of a few blocks is too small to call flat: every block is one colour.
        tileFlat.push_back(tilePixels >= 16 && mainCount == tilePixels);
        // The tile's two main colours, in either order: neighbouring cells of one ink and
        // paper share them whichever covers more.
        tileMain.push_back(std::min(main, second) * 512u + std::max(main, second));
      }
    }
  }

  // Neighbour agreement over the pixels outside flat tiles, where a picture's detail is (a
  // screen of zeros with a little code in it is flat but for the code, which is noise).
  TAgreement active;
  for (std::size_t y = 0; y < gridRows; ++y) {
    const bool up2 = y >= 2 && rowBand[y - 2] == rowBand[y];
    const uint16_t* row = grid + y * gridWidth;
    const uint16_t* above = up2 ? row - gridWidth : row;
    const uint16_t* above2 = up2 ? row - 2 * gridWidth : row;
    const uint8_t* flats =
        tileRowOf[y] >= 0 ? tileFlat.data() + static_cast<std::size_t>(tileRowOf[y]) * tilesAcross
                          : nullptr;
    // Span by span: a tile's width of the row, flat or not as its tile is.
    for (std::size_t x0 = 0, tx = 0; x0 < gridWidth; x0 += tileWidth, ++tx) {
      const std::size_t x1 = std::min(gridWidth, x0 + tileWidth);
      if (flats && tx < tilesAcross && flats[tx]) continue;
      for (std::size_t x = x0; x < x1; ++x) {
        const uint16_t v = row[x];
        ++active.Histogram[v];
        if (x >= 2) {
          const bool sameLeft = v == row[x - 1];
          active.SameAcross += sameLeft;
          active.NearAcross += sameLeft | (v == row[x - 2]);
        }
        if (up2) {
          const bool sameUp = v == above[x];
          active.SameDown += sameUp;
          active.NearDown += sameUp | (v == above2[x]);
        }
      }
      active.Pixels += static_cast<int64_t>(x1 - x0);
      if (x1 > 2) active.Across += static_cast<int64_t>(x1 - std::max<std::size_t>(x0, 2));
      if (up2) active.Down += static_cast<int64_t>(x1 - x0);
    }
  }

  // The tiles' colours as a picture of their own: attribute cells of random colours look
  // coherent inside, as each has two colours, but neighbouring cells share none. The
  // colour most tiles hold (a background, a paper all cells share) is left out, so that
  // cells are told by what they hold besides it; tiles of nothing else are not compared.
  std::array<uint32_t, 512> tilesHolding{};
  for (uint32_t pair : tileMain) {
    ++tilesHolding[pair >> 9];
    if ((pair & 511) != pair >> 9) ++tilesHolding[pair & 511];
  }
  const auto background = static_cast<uint32_t>(
      std::max_element(tilesHolding.begin(), tilesHolding.end()) - tilesHolding.begin());
  // A tile's colours other than the background, as a two-bit mask of its pair.
  const auto others = [background](uint32_t pair) {
    return ((pair >> 9) != background ? 1u : 0u) | ((pair & 511) != background ? 2u : 0u);
  };
  const auto share = [&](uint32_t a, uint32_t b) {
    const uint32_t ma = others(a), mb = others(b);
    if (!ma || !mb) return -1;  // not compared
    for (uint32_t i = 0; i < 2; ++i) {
      for (uint32_t j = 0; j < 2; ++j) {
        const uint32_t ca = i ? a & 511 : a >> 9, cb = j ? b & 511 : b >> 9;
        if ((ma >> i & 1) && (mb >> j & 1) && ca == cb) return 1;
      }
    }
    return 0;
  };
  std::array<uint32_t, 512> holding{};  // tiles holding a colour besides the background
  int64_t cellCount = 0, cellPairs = 0, cellSame = 0;
  for (std::size_t ty = 0; ty < tileBand.size(); ++ty) {
    const bool hasAbove = ty > 0 && (tileBand[ty - 1] == tileBand[ty] ||
                                     (contiguous && tileBand[ty - 1] + 1 == tileBand[ty]));
    for (std::size_t tx = 0; tx < tilesAcross; ++tx) {
      const uint32_t pair = tileMain[ty * tilesAcross + tx];
      const uint32_t mask = others(pair);
      if (!mask) continue;
      ++cellCount;
      if (mask & 1) ++holding[pair >> 9];
      if ((mask & 2) && (pair & 511) != pair >> 9) ++holding[pair & 511];
      for (const int same : {tx > 0 ? share(pair, tileMain[ty * tilesAcross + tx - 1]) : -1,
                             hasAbove ? share(pair, tileMain[(ty - 1) * tilesAcross + tx]) : -1}) {
        if (same < 0) continue;
        ++cellPairs;
        cellSame += same;
      }
    }
  }
  // Two tiles drawn at random share a colour about as often as the sum over colours of
  // the square of the share of tiles that hold it.
  double cellChance = 0;
  for (uint32_t count : holding) {
    const double part =
        static_cast<double>(count) / static_cast<double>(std::max<int64_t>(cellCount, 1));
    cellChance += part * part;
  }
  cellChance = std::min(cellChance, 1.0);
  const double cellsAgree =
      cellPairs ? static_cast<double>(cellSame) / static_cast<double>(cellPairs) : 1.0;
  // Tiles mostly of one colour say nothing from tile to tile; only where their colours
  // vary must they agree more than chance. A grid of blocks as large as tiles has been
  // judged tile by tile already.
  const bool cellsTell = tilePixels > 1 && cellPairs >= 48 && cellChance < 0.4;
  const double cellScore = cellsTell ? AboveChance(cellsAgree, cellChance) : 1.0;
  result.Score = static_cast<int32_t>(100.0 * std::min(active.Score(), cellScore) + 0.5);
  return result;
}

int32_t QoLikenessThreshold(bool ownExtension) {
  return ownExtension ? 12 : 20;
}

namespace {

// Names that say nothing of a file's format: disc-image tools and build scripts give them
// to files of every kind, so they do not lower the bar as a format's own name does.
bool IsGenericExtension(const std::string& extension) {
  return extension == ".bin" || extension == ".dat" || extension == ".raw";
}

bool ClaimedBySizeAlone(const TQoSourceEngine& engine) {
  return (engine.DetectFlags & kQoDetectSize) != 0 &&
         (engine.DetectFlags & kQoDetectSignature) == 0;
}

// Decodes and measures one claim; the reason it is set aside, or empty when it passes.
std::string Measure(TQoSourceEngine& engine) {
  std::unique_ptr<TQoBitmap> bmp;
  try {
    bmp = engine.Decode();
  } catch (...) {
    bmp.reset();
  }
  if (!bmp) {
    engine.Likeness = 0;
    return "decoding failed";
  }
  engine.Likeness = QoMeasureLikeness(*bmp).Score;
  const int32_t threshold = QoLikenessThreshold((engine.DetectFlags & kQoDetectExtension) != 0);
  if (engine.Likeness >= threshold) return std::string();
  return "looks like noise (" + std::to_string(engine.Likeness) + " < " +
         std::to_string(threshold) + ")";
}

}  // namespace

void QoJudgeCandidates(TQoSourceEngineList& list, bool force) {
  // A generic name (".bin") says nothing of the format even where a format lists it as its
  // own: such a claim rests on the size alone and ranks with the other size claims. An
  // inner name before it ("PENGUIN.DHGR.BIN") still counts. The list is still in registry
  // order here, so the sort below breaks the new ties as it breaks every other.
  for (const auto& engine : list) {
    const uint8_t flags = engine->DetectFlags;
    if (ClaimedBySizeAlone(*engine) && (flags & kQoDetectExtension) &&
        !(flags & kQoDetectInnerExtension) && IsGenericExtension(engine->Source->Extension)) {
      engine->DetectFlags = static_cast<uint8_t>(flags & ~kQoDetectExtension);
      engine->Rating = QoRatingOf(engine->DetectFlags);
    }
  }
  list.Sort();
  for (const auto& engine : list) {
    if (engine->DetectFlags & kQoDetectSignature) return;
  }
  std::vector<std::unique_ptr<TQoSourceEngine>> kept, offered, setAside;
  while (list.Count() > 0) kept.push_back(list.Extract(0));
  int measured = 0;
  bool decided = false;  // a claim is offered first: the rest need not be decoded
  for (std::size_t first = 0; first < kept.size();) {
    std::size_t end = first;
    while (end < kept.size() && kept[end]->Rating == kept[first]->Rating) ++end;
    std::vector<std::unique_ptr<TQoSourceEngine>> group;
    for (std::size_t i = first; i < end; ++i) {
      std::unique_ptr<TQoSourceEngine>& engine = kept[i];
      if (!decided && ClaimedBySizeAlone(*engine)) {
        if (measured >= kMaxMeasured) {
          engine->DropReason = "not measured (too many claims)";
        } else {
          ++measured;
          engine->DropReason = Measure(*engine);
        }
        if (!engine->DropReason.empty()) {
          setAside.push_back(std::move(engine));
          continue;
        }
      }
      group.push_back(std::move(engine));
    }
    // Two decodings of one picture differ by a few points: a claim moves ahead of an
    // equally rated one registered before it only when it scores kOrderMargin more.
    for (std::size_t pass = 0; pass < group.size(); ++pass) {
      for (std::size_t i = 0; i + 1 < group.size(); ++i) {
        if (group[i + 1]->Likeness >= group[i]->Likeness + kOrderMargin) {
          std::swap(group[i], group[i + 1]);
        }
      }
    }
    decided = decided || !group.empty();
    for (auto& engine : group) offered.push_back(std::move(engine));
    first = end;
  }
  for (auto& engine : offered) list.Add(std::move(engine));
  for (auto& engine : setAside) {
    if (force) {
      list.Add(std::move(engine));
    } else {
      list.SetAside.Add(std::move(engine));
    }
  }
}
