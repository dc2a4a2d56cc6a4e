#include "engine/QoPictureLikeness.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/QoSourceEngine.h"

namespace {

// Enough rows of the largest screens (640 x 400) to judge them, and a bound on the work
// for the rare large picture: rows are sampled beyond it.
constexpr int64_t kMaxPixels = 256 * 1024;

// Detection decodes at most this many claims of one file. The largest group of size-only
// claims any real length draws is 19 (16384 bytes); a crafted file cannot raise it, as
// the claims come from the registry's classes, but the bound keeps the cost stated.
constexpr int kMaxMeasured = 24;

// One pixel's value as compared with its neighbours: the index of an indexed bitmap;
// a true-colour pixel with the low four bits of each channel dropped, so that a photo's
// noise does not hide that its neighbours are alike.
uint32_t Comparable(uint32_t value, bool trueColor) {
  return trueColor ? value & 0xF0F0F0u : value;
}

// A histogram bucket of a value: the index itself, or a hash of a true colour.
uint32_t Bucket(uint32_t value, bool trueColor) {
  return trueColor ? (value * 2654435761u) >> 24 : value & 0xFFu;
}

}  // namespace

TQoLikeness QoMeasureLikeness(const TQoBitmap& bmp) {
  TQoLikeness result;
  const int32_t width = bmp.Width;
  const int32_t height = bmp.Height;
  if (width < 2 || height < 2) return result;
  const bool trueColor = bmp.BitsPerPixel > 8;
  const int64_t pixels = static_cast<int64_t>(width) * height;
  const int32_t step = static_cast<int32_t>(std::max<int64_t>(1, (pixels + kMaxPixels - 1) / kMaxPixels));

  std::vector<uint32_t> upper(static_cast<std::size_t>(width));
  std::vector<uint32_t> lower(static_cast<std::size_t>(width));
  std::array<uint32_t, 256> histogram{};
  int64_t across = 0, sameAcross = 0, down = 0, sameDown = 0, rows = 0, sameRows = 0;
  int64_t counted = 0;
  for (int32_t y = 0; y + 1 < height; y += step) {
    bmp.GetRow(y, upper.data());
    bmp.GetRow(y + 1, lower.data());
    bool rowSame = true;
    uint32_t left = Comparable(upper[0], trueColor);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t above = Comparable(upper[static_cast<std::size_t>(x)], trueColor);
      const uint32_t below = Comparable(lower[static_cast<std::size_t>(x)], trueColor);
      ++histogram[Bucket(above, trueColor)];
      ++counted;
      if (x > 0) {
        sameAcross += above == left;
        ++across;
      }
      const bool same = above == below;
      sameDown += same;
      rowSame = rowSame && same;
      left = above;
    }
    ++down;
    sameRows += rowSame;
    ++rows;
  }
  down *= width;
  double chance = 0;
  for (uint32_t count : histogram) {
    if (count == 0) continue;
    ++result.Colors;
    const double share = static_cast<double>(count) / static_cast<double>(counted);
    chance += share * share;
  }
  result.SameAcross = static_cast<double>(sameAcross) / static_cast<double>(across);
  result.SameDown = static_cast<double>(sameDown) / static_cast<double>(down);
  result.SameByChance = chance;
  result.RowRepeat = static_cast<double>(sameRows) / static_cast<double>(rows);

  // How far above chance the neighbours agree, as a share of the room above chance
  // (0 for noise, 1 when every neighbour agrees).
  const auto aboveChance = [&](double same) {
    if (chance >= 0.999) return 0.0;
    return std::clamp((same - chance) / (1.0 - chance), 0.0, 1.0);
  };
  const double acrossScore = aboveChance(result.SameAcross);
  const double downScore = aboveChance(result.SameDown);
  result.Score = static_cast<int32_t>(100.0 * std::min(acrossScore, downScore) + 0.5);
  return result;
}

int32_t QoLikenessThreshold(bool ownExtension) {
  return ownExtension ? 10 : 20;
}

namespace {

bool ClaimedBySizeAlone(const TQoSourceEngine& engine) {
  return (engine.DetectFlags & kQoDetectSize) != 0 && (engine.DetectFlags & kQoDetectSignature) == 0;
}

// Decodes and measures one claim; the reason it is set aside, or empty when it passes.
std::string Measure(TQoSourceEngine& engine) {
  std::unique_ptr<TQoBitmap> bmp;
  try {
    bmp = engine.Decode();
  } catch (...) {
    engine.Likeness = 0;
    return "decoding failed";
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
  for (const auto& engine : list) {
    if (engine->DetectFlags & kQoDetectSignature) return;
  }
  std::vector<std::unique_ptr<TQoSourceEngine>> kept, setAside;
  while (list.Count() > 0) kept.push_back(list.Extract(0));

  std::vector<std::unique_ptr<TQoSourceEngine>> offered;
  int measured = 0;
  bool decided = false;  // a measured claim passed: the rest need not be decoded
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
    // Among claims of one rating the more picture-like goes first; unmeasured claims and
    // equal scores keep registry order.
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) {
      return a->Likeness > b->Likeness;
    });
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
