// Looks at the screen of an X server the way a person looks at the viewer: finds the
// image view by its checkerboard, works out where the fitted picture must stand, and
// compares what is there with the picture the native tool wrote, scaled as the viewer
// scales it (the resampled copy, or the nearest-neighbour stretch shown until that
// arrives).
//   qo-screen-check grab OUT.png
//   qo-screen-check picture NATIVE.png ASPECT-INDEX [--timeout SECONDS] [--shot OUT.png]
//   qo-screen-check fitted WIDTH HEIGHT ASPECT-INDEX [--timeout SECONDS] [--shot OUT.png]
// fitted: a picture of that size and aspect stands in the view where it must, whatever
// its pixels (for pictures the tool does not write).
// Exit status: 0 the picture is shown, 1 it is not (the reason on stdout), 2 usage.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "export/QoScaling.h"
#include "viewer/QoViewPaint.h"

namespace {

QImage Grab() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QImage();
  return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

uint32_t Rgb(const QImage& image, int x, int y) {
  return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFFu;
}

struct TView {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int OriginX = 0, OriginY = 0;  // where the checkerboard's squares start
};

// The checkerboard's colour at (x, y) for squares starting at (ox, oy).
uint32_t CheckerAt(int x, int y, int ox, int oy) {
  const int i = ((y - oy) / 8) ^ ((x - ox) / 8);
  return (i & 1) ? kQoCheckerWhite : kQoCheckerGrey;
}

// The content area of the image view: the squares of its checkerboard are found whole
// (an 8 x 8 grey square with no grey around it), then every pixel that continues their
// pattern is gathered; the area is what they span.
bool FindView(const QImage& shot, TView& view, std::string& why) {
  const int w = shot.width(), h = shot.height();
  std::map<std::pair<int, int>, int> phases;
  std::vector<std::pair<int, int>> cells;
  auto grey = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && Rgb(shot, x, y) == kQoCheckerGrey;
  };
  for (int y = 0; y + 8 <= h; ++y) {
    for (int x = 0; x + 8 <= w; ++x) {
      if (!grey(x, y) || grey(x - 1, y) || grey(x, y - 1)) continue;
      bool whole = true;
      for (int j = 0; j < 8 && whole; ++j) {
        for (int i = 0; i < 8 && whole; ++i) whole = grey(x + i, y + j);
      }
      for (int k = 0; k < 8 && whole; ++k) {
        whole = !grey(x + 8, y + k) && !grey(x + k, y + 8) && !grey(x - 1, y + k) &&
                !grey(x + k, y - 1);
      }
      if (!whole) continue;
      cells.emplace_back(x, y);
      ++phases[{x % 16, y % 16}];
    }
  }
  if (cells.empty()) {
    why = "no checkerboard on the screen (no viewer, or a picture that fills it)";
    return false;
  }
  // Grey squares stand on both diagonals of the pattern: two phases of one pattern.
  int best = 0;
  std::pair<int, int> phase;
  for (const auto& [p, n] : phases) {
    const std::pair<int, int> other{(p.first + 8) % 16, (p.second + 8) % 16};
    const int votes = n + (phases.count(other) ? phases[other] : 0);
    if (votes > best) {
      best = votes;
      phase = p;
    }
  }
  int ox = w, oy = h;
  for (const auto& [x, y] : cells) {
    const bool inPhase = (x % 16 == phase.first && y % 16 == phase.second) ||
                         (x % 16 == (phase.first + 8) % 16 && y % 16 == (phase.second + 8) % 16);
    if (!inPhase) continue;
    ox = std::min(ox, x);
    oy = std::min(oy, y);
  }
  // Flood from every square through the pixels that continue the pattern.
  std::vector<uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<int, int>> stack;
  for (const auto& c : cells) {
    if (c.first >= ox && c.second >= oy && CheckerAt(c.first, c.second, ox, oy) == kQoCheckerGrey) {
      stack.push_back(c);
    }
  }
  int left = w, top = h, right = -1, bottom = -1;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x < ox || y < oy || x >= w || y >= h) continue;
    uint8_t& mark = seen[static_cast<std::size_t>(y) * w + x];
    if (mark || Rgb(shot, x, y) != CheckerAt(x, y, ox, oy)) continue;
    mark = 1;
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
    stack.emplace_back(x + 1, y);
    stack.emplace_back(x - 1, y);
    stack.emplace_back(x, y + 1);
    stack.emplace_back(x, y - 1);
  }
  view = {left, top, right - left + 1, bottom - top + 1, ox, oy};
  return true;
}

// The bounds of what is not the checkerboard inside the view; empty when it is all board.
// The view's outermost pixels are left out: the pattern may run on into its frame.
TQoRect PictureExtent(const QImage& shot, const TView& view) {
  int left = view.Left + view.Width, top = view.Top + view.Height, right = -1, bottom = -1;
  for (int y = view.Top + 1; y + 1 < view.Top + view.Height; ++y) {
    for (int x = view.Left + 1; x + 1 < view.Left + view.Width; ++x) {
      if (Rgb(shot, x, y) == CheckerAt(x, y, view.OriginX, view.OriginY)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? TQoRect{} : TQoRect{left, top, right + 1, bottom + 1};
}

std::unique_ptr<TQoBitmap32> PictureOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  auto picture = std::make_unique<TQoBitmap32>(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) picture->At(x, y) = in[x] | 0xFF000000u;
  }
  return picture;
}

struct TScore {
  double MeanDiff = 1e9;  // per channel
  double Close = 0;       // share of pixels with every channel within 48
};

TScore Compare(const QImage& shot, int left, int top, const TQoBitmap32& expected) {
  TScore score;
  if (left < 0 || top < 0 || left + expected.Width > shot.width() ||
      top + expected.Height > shot.height()) {
    return score;
  }
  double sum = 0;
  int64_t close = 0;
  for (int y = 0; y < expected.Height; ++y) {
    for (int x = 0; x < expected.Width; ++x) {
      const uint32_t a = Rgb(shot, left + x, top + y), b = expected.At(x, y);
      int worst = 0;
      for (int s = 0; s < 24; s += 8) {
        const int d = std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
        sum += d;
        worst = std::max(worst, d);
      }
      if (worst <= 48) ++close;
    }
  }
  const double n = static_cast<double>(expected.Width) * expected.Height;
  score.MeanDiff = sum / (3 * n);
  score.Close = close / n;
  return score;
}

bool Good(const TScore& s) {
  return s.MeanDiff < 10.0 && s.Close > 0.95;
}

// Grabs the screen until look finds what it wants in the view (answers 0) or the time is
// up (answers 1); look says what it saw in last. The last grab is saved to shotPath.
int PollScreen(double timeout, const std::string& shotPath,
               const std::function<bool(const QImage&, const TView&, std::string&)>& look) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(timeout * 1000));
  std::string last = "nothing looked at";
  QImage shot;
  while (true) {
    shot = Grab();
    TView view;
    if (shot.isNull()) {
      last = "cannot grab the screen";
    } else if (FindView(shot, view, last) && look(shot, view, last)) {
      if (!shotPath.empty()) shot.save(QString::fromStdString(shotPath));
      std::printf("%s\n", last.c_str());
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  if (!shotPath.empty() && !shot.isNull()) shot.save(QString::fromStdString(shotPath));
  std::printf("%s\n", last.c_str());
  return 1;
}

int CheckPicture(const std::string& nativePath, int aspect, double timeout,
                 const std::string& shotPath) {
  const QImage native(QString::fromStdString(nativePath));
  if (native.isNull()) {
    std::printf("cannot read %s\n", nativePath.c_str());
    return 2;
  }
  const std::unique_ptr<TQoBitmap32> source = PictureOf(native);
  std::map<std::pair<int, int>, std::unique_ptr<TQoBitmap32>> resampled, stretched;
  return PollScreen(
      timeout, shotPath, [&](const QImage& shot, const TView& view, std::string& last) {
        TScore best;
        TQoRect where;
        // The pattern may run on into the view's frame by a pixel on a side.
        for (int dw = 0; dw <= 2 && !Good(best); ++dw) {
          for (int dh = 0; dh <= 2 && !Good(best); ++dh) {
            for (int sx = 0; sx <= std::min(dw, 1) && !Good(best); ++sx) {
              for (int sy = 0; sy <= std::min(dh, 1) && !Good(best); ++sy) {
                const TQoRect r = QoFitRect(view.Width - dw, view.Height - dh, source->Width,
                                            source->Height, aspect);
                if (r.Empty()) continue;
                const std::pair<int, int> size{r.Width(), r.Height()};
                auto& a = resampled[size];
                if (!a) a = QoScaleTwoStage(*source, r.Width(), r.Height());
                auto& b = stretched[size];
                if (!b) b = QoStretchNearest(*source, r.Width(), r.Height());
                for (const TQoBitmap32* expected : {a.get(), b.get()}) {
                  const TScore s =
                      Compare(shot, view.Left + sx + r.Left, view.Top + sy + r.Top, *expected);
                  if (s.MeanDiff < best.MeanDiff) {
                    best = s;
                    where = {view.Left + sx + r.Left, view.Top + sy + r.Top,
                             view.Left + sx + r.Right, view.Top + sy + r.Bottom};
                  }
                }
              }
            }
          }
        }
        char text[256];
        std::snprintf(text, sizeof text,
                      "view %dx%d at %d,%d; picture %dx%d at %d,%d: mean difference %.1f, "
                      "%.1f%% of pixels close",
                      view.Width, view.Height, view.Left, view.Top, where.Width(), where.Height(),
                      where.Left, where.Top, best.MeanDiff, best.Close * 100);
        last = text;
        return Good(best);
      });
}

// A picture of width x height with the aspect entry fitted into the view, by where the
// board around it ends: each edge within a pixel or two of where the fit puts it.
int CheckFitted(int width, int height, int aspect, double timeout, const std::string& shotPath) {
  return PollScreen(
      timeout, shotPath, [&](const QImage& shot, const TView& view, std::string& last) {
        const TQoRect fit = QoFitRect(view.Width, view.Height, width, height, aspect);
        const TQoRect want{view.Left + fit.Left, view.Top + fit.Top, view.Left + fit.Right,
                           view.Top + fit.Bottom};
        const TQoRect got = PictureExtent(shot, view);
        char text[256];
        std::snprintf(text, sizeof text,
                      "view %dx%d at %d,%d; picture %dx%d at %d,%d, fitted %dx%d at %d,%d",
                      view.Width, view.Height, view.Left, view.Top, got.Width(), got.Height(),
                      got.Left, got.Top, want.Width(), want.Height(), want.Left, want.Top);
        last = text;
        return !got.Empty() && std::abs(got.Left - want.Left) <= 2 &&
               std::abs(got.Top - want.Top) <= 2 && std::abs(got.Right - want.Right) <= 2 &&
               std::abs(got.Bottom - want.Bottom) <= 2;
      });
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "grab") {
    const QImage shot = Grab();
    return !shot.isNull() && shot.save(QString::fromStdString(args[1])) ? 0 : 1;
  }
  const std::size_t first = args.empty() ? 0 : args[0] == "picture" ? 3 : 4;
  double timeout = 5;
  std::string shotPath;
  for (std::size_t i = first; i + 1 < args.size(); i += 2) {
    if (args[i] == "--timeout") timeout = std::atof(args[i + 1].c_str());
    if (args[i] == "--shot") shotPath = args[i + 1];
  }
  if (args.size() >= 3 && args[0] == "picture") {
    return CheckPicture(args[1], std::atoi(args[2].c_str()), timeout, shotPath);
  }
  if (args.size() >= 4 && args[0] == "fitted") {
    return CheckFitted(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()),
                       std::atoi(args[3].c_str()), timeout, shotPath);
  }
  std::fprintf(
      stderr,
      "usage: qo-screen-check grab OUT.png\n"
      "       qo-screen-check picture NATIVE.png ASPECT [--timeout S] [--shot OUT.png]\n"
      "       qo-screen-check fitted WIDTH HEIGHT ASPECT [--timeout S] [--shot OUT.png]\n");
  return 2;
}
