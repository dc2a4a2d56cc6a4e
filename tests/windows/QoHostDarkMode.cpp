#include "QoHostDarkMode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QoHostCapture.h"

namespace {

using namespace qohost;

// Show flags as the Lister sends them: fit to the window, larger pictures only, centred;
// its dark mode, and the dark mode drawn with the system's dark theme.
constexpr int kShowFitted = 2 | 32 | 64;
constexpr int kShowDarkMode = 128;
constexpr int kShowDarkModeNative = 256;
constexpr int kListCommandNewParams = 2;

int Darkest(uint32_t c) {
  return std::min(
      {static_cast<int>(c >> 16 & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255)});
}
int Brightest(uint32_t c) {
  return std::max(
      {static_cast<int>(c >> 16 & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255)});
}
bool IsDark(uint32_t c) {
  return Brightest(c) < 0x60;
}
bool IsLight(uint32_t c) {
  return Darkest(c) > 0xA0;
}

// The window and its picture once the view has settled, saved as captures/<name>.png.
struct TLook {
  TCapture Window, View;
};
TLook Look(HWND form, const std::string& name) {
  TLook look;
  look.View = Settled(form, name + "-view");
  look.Window = Capture(form);
  SavePng(look.Window, name);
  return look;
}

// A child's rectangle in the coordinates of the form's capture.
RECT RectIn(HWND form, HWND child) {
  RECT f, c;
  GetWindowRect(form, &f);
  GetWindowRect(child, &c);
  OffsetRect(&c, -f.left, -f.top);
  return c;
}

// The pixels of the form's own background: those no visible control covers.
std::vector<uint32_t> Background(HWND form, const TCapture& window) {
  std::vector<RECT> covered;
  for (HWND child : Children(form)) {
    if (Shown(child)) covered.push_back(RectIn(form, child));
  }
  std::vector<uint32_t> pixels;
  for (int y = 0; y < window.H; ++y) {
    for (int x = 0; x < window.W; ++x) {
      const POINT at{x, y};
      if (std::none_of(covered.begin(), covered.end(),
                       [&](const RECT& r) { return PtInRect(&r, at); })) {
        pixels.push_back(window.At(x, y));
      }
    }
  }
  return pixels;
}

// Every label shows its text in light pixels on a dark ground (the header and
// "&Palette:" at least).
bool LabelsDark(HWND form, const TCapture& window, std::string& seen) {
  bool all = true;
  int labels = 0;
  for (HWND label : Children(form)) {
    if (ClassOf(label) != L"Static" || !Shown(label)) continue;
    ++labels;
    const RECT r = RectIn(form, label);
    int dark = 0, light = 0, total = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, window.H); ++y) {
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, window.W); ++x) {
        ++total;
        dark += IsDark(window.At(x, y));
        light += IsLight(window.At(x, y));
      }
    }
    seen += " \"" + Narrow(TextOf(label)) + "\" " + std::to_string(dark) + "/" +
            std::to_string(total) + " dark, " + std::to_string(light) + " light;";
    all = all && total > 0 && dark * 10 >= total * 7 && light > 0;
  }
  return all && labels >= 2;
}

}  // namespace

void CheckDarkMode(const TPlugin& p, HWND lister) {
  HWND form = p.Load(lister, Path("rings.bsc"), kShowFitted);
  if (!form) {
    check(false, "dark mode: rings.bsc opens");
    return;
  }
  const TLook light = Look(form, "light");
  p.Close(form);
  form = p.Load(lister, Path("rings.bsc"), kShowFitted | kShowDarkMode | kShowDarkModeNative);
  if (!form) {
    check(false, "dark mode: rings.bsc opens with the dark-mode flags");
    return;
  }
  const TLook dark = Look(form, "dark");

  const std::vector<uint32_t> lightGround = Background(form, light.Window);
  const std::vector<uint32_t> darkGround = Background(form, dark.Window);
  check(!darkGround.empty() && std::all_of(darkGround.begin(), darkGround.end(), IsDark) &&
            std::all_of(lightGround.begin(), lightGround.end(), IsLight),
        "dark mode: the window's background is dark with the flags, light without (" +
            std::to_string(darkGround.size()) + " pixels)");
  std::string labels;
  const bool labelsDark = LabelsDark(form, dark.Window, labels);
  check(labelsDark, "dark mode: light text on dark labels:" + labels);

  // The picture keeps every pixel; around it the checkerboard is dark.
  const RECT extent = PictureExtent(light.View);
  int changed = 0, lightAround = 0;
  const bool sameSize = light.View.W == dark.View.W && light.View.H == dark.View.H;
  for (int y = 2; sameSize && y < dark.View.H - 2; ++y) {
    for (int x = 2; x < dark.View.W - 2; ++x) {
      const POINT at{x, y};
      const RECT inside{extent.left, extent.top, extent.right + 1, extent.bottom + 1};
      if (PtInRect(&inside, at)) {
        changed += dark.View.At(x, y) != light.View.At(x, y);
      } else {
        lightAround += !IsDark(dark.View.At(x, y));
      }
    }
  }
  check(sameSize && extent.right > extent.left && changed == 0 && lightAround == 0,
        "dark mode: the picture's pixels are those of the light window (" +
            std::to_string(changed) + " differ), dark around it (" + std::to_string(lightAround) +
            " light)");

  // New parameters without the flag bring the light window back exactly, and with it the
  // dark one.
  const bool lightAnswer = p.SendCommand(form, kListCommandNewParams, kShowFitted) == 0;
  const TLook relit = Look(form, "dark-relit");
  check(lightAnswer && DifferentPixels(relit.Window, light.Window) == 0,
        "dark mode: new parameters without the flag turn the window light again (" +
            std::to_string(DifferentPixels(relit.Window, light.Window)) + " pixels differ)");
  const bool darkAnswer = p.SendCommand(form, kListCommandNewParams,
                                        kShowFitted | kShowDarkMode | kShowDarkModeNative) == 0;
  const TLook redark = Look(form, "dark-again");
  check(darkAnswer && DifferentPixels(redark.Window, dark.Window) == 0,
        "dark mode: new parameters with the flag make it dark again (" +
            std::to_string(DifferentPixels(redark.Window, dark.Window)) + " pixels differ)");
  p.Close(form);
}
