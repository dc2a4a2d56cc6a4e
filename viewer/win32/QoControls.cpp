/*
 * Draws the viewer's own controls with GDI and runs the two overlay animations. The scroll control
 * renders into a back buffer that covers its client area, and the palette paints the cached grid
 * that its state class draws. The flicker thread and the colour-cycle thread instead draw through
 * GetDC straight onto their box's window, and QoWaitForFrame paces them using DwmFlush, which is
 * looked up once in dwmapi.dll. The UI thread reaches a cycle thread only through atomics: the
 * requested size and the terminate flag.
 */
#include "viewer/win32/QoControls.h"

#include <algorithm>
#include <chrono>

#include "export/QoScaling.h"
#include "viewer/QoViewPaint.h"

// ---------------------------------------------------------------------------------------
// The compositor's frame wait

namespace {

using TDwmFlush = HRESULT(WINAPI*)();

// Looked up once; the library stays loaded until the module goes.
class TQoDwm {
 public:
  // Either pointer stays null when dwmapi.dll or its export is missing; Flush then returns null,
  // and callers take that as having no frame wait.
  TQoDwm() {
    module_ = LoadLibraryW(L"dwmapi.dll");
    if (module_) {
      flush_ =
          reinterpret_cast<TDwmFlush>(reinterpret_cast<void*>(GetProcAddress(module_, "DwmFlush")));
    }
  }
  ~TQoDwm() {
    if (module_) FreeLibrary(module_);
  }
  TDwmFlush Flush() const { return flush_; }

 private:
  HMODULE module_ = nullptr;
  TDwmFlush flush_ = nullptr;
};

// A function-local static, so it is built once, on the first call from any thread, and freed when
// the module ends.
const TQoDwm& Dwm() {
  static const TQoDwm dwm;
  return dwm;
}

}  // namespace

bool QoHasFrameWait() {
  return Dwm().Flush() != nullptr;
}

void QoWaitForFrame() {
  const TDwmFlush flush = Dwm().Flush();
  // A compositor that returns at once (or fails) must not turn the loop into a spin: a
  // frame of a 60 Hz display is the longest any caller waits anyway.
  const auto start = std::chrono::steady_clock::now();
  // Without a compositor, Sleep(0) only gives up the time slice; a failed flush sleeps 16 ms,
  // about one frame at 60 Hz.
  if (!flush || FAILED(flush())) {
    Sleep(flush ? 16 : 0);
    return;
  }
  // A flush that came back in under 2 ms did not wait for a frame, so a 15 ms sleep keeps the loop
  // near one pass per frame.
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) Sleep(15);
}

void QoDrawBitmap32(HDC dc, const TQoBitmap32& picture, int x, int y) {
  // An empty picture draws nothing; this also covers the 0 x 0 output that a cycle thread renders
  // for a box with no size.
  if (picture.Width <= 0 || picture.Height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;  // top-down, as the picture
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(picture.Width), static_cast<DWORD>(picture.Height),
                    0, 0, 0, static_cast<UINT>(picture.Height), picture.Pixels.data(), &info,
                    DIB_RGB_COLORS);
}

// ---------------------------------------------------------------------------------------
// TQoBorderControl and TQoScrollControl

void TQoBorderControl::CreateIn(HWND parent) {
  // A client edge is the only border there is; None makes a bare child window.
  CreateHandle(WindowClassName(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
               BorderStyle == TQoBorderStyle::Single ? WS_EX_CLIENTEDGE : 0, parent);
}

SIZE TQoBorderControl::BorderExtent() const {
  RECT r{0, 0, 0, 0};
  // Adjusting an empty rectangle leaves only the frame: with an edge of 2 pixels per side, r
  // becomes (-2,-2,2,2) and the extent is 4 x 4.
  AdjustWindowRectEx(&r, WS_CHILD, FALSE,
                     BorderStyle == TQoBorderStyle::Single ? WS_EX_CLIENTEDGE : 0);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

LRESULT TQoScrollControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The back buffer covers the whole client area, so erasing first would only flash the
    // background.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      const int w = ClientWidth(), h = ClientHeight();
      // A zero-sized client skips the drawing, but BeginPaint and EndPaint still validate the
      // update region.
      if (w > 0 && h > 0) {
        // The buffer is kept between paints and made again only when the client size changes; the
        // old one is freed first, so the two never exist at once.
        if (!backBuffer_ || backBuffer_->Width != w || backBuffer_->Height != h) {
          backBuffer_.reset();
          backBuffer_ = std::make_unique<TQoBitmap32>(w, h);
        }
        PaintBuffer(*backBuffer_);
        QoDrawBitmap32(dc, *backBuffer_, 0, 0);
      }
      EndPaint(Handle(), &ps);
      return 0;
    }
    default:
      return TQoBorderControl::WndProc(message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------
// TQoDestPalette

TQoDestPalette::TQoDestPalette() = default;

TQoDestPalette::~TQoDestPalette() {
  DestroyHandle();
}

SIZE TQoDestPalette::AutoSize() const {
  const SIZE border = BorderExtent();
  return SIZE{Grid().Width() + border.cx, Grid().Height() + border.cy};
}

void TQoDestPalette::GridChanged() {
  // Without a window only the grid changes; MeasureControls picks up the new size through AutoSize
  // at the next layout.
  if (HandleAllocated()) {
    const SIZE size = AutoSize();
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
  }
}

void TQoDestPalette::SetDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  // The cached drawing holds the old colours, so it is dropped before the repaint.
  ForgetDrawing();
  Invalidate();
}

LRESULT TQoDestPalette::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      // The cached drawing depends on the enabled flag that is passed to Drawing, so a change of
      // that state discards it.
      ForgetDrawing();
      Invalidate();
      break;
    case WM_SIZE:
      // A new size needs a new drawing; the message still goes on to the base procedure.
      ForgetDrawing();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      // The frame and grid in the system's grey text on white, or in the dark colours.
      const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
      const TQoViewerColors& darkColors = QoDarkViewerColors();
      // A COLORREF is 0x00BBGGRR, while the drawing takes 0xRRGGBB: R=0x80, G=0x40, B=0x20 gives
      // 0x804020.
      const uint32_t gridColor = dark_ ? darkColors.GrayText
                                       : (static_cast<uint32_t>(GetRValue(grey)) << 16) |
                                             (static_cast<uint32_t>(GetGValue(grey)) << 8) |
                                             GetBValue(grey);
      const TQoBitmap32& drawing = Drawing(IsWindowEnabled(Handle()) != FALSE, gridColor,
                                           dark_ ? darkColors.PaletteFill : 0xFFFFFF);
      RECT r;
      GetClientRect(Handle(), &r);
      // The drawing is placed at the origin and may not cover the client area; the fill gives the
      // rest the background colour.
      if (dark_) {
        HBRUSH fill = CreateSolidBrush(RGB((darkColors.PaletteFill >> 16) & 255,
                                           (darkColors.PaletteFill >> 8) & 255,
                                           darkColors.PaletteFill & 255));
        FillRect(dc, &r, fill);
        // This brush is made for each paint and deleted at once; the system brush in the other
        // branch is shared and never deleted.
        DeleteObject(fill);
      } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      }
      QoDrawBitmap32(dc, drawing, 0, 0);
      EndPaint(Handle(), &ps);
      return 0;
    }
    default:
      break;
  }
  return TQoBorderControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Flicker

TQoFlickeringThread::TQoFlickeringThread(TQoFlickBox& box) : box_(box) {
  // terminated_ is initialised before the constructor body runs, so the new thread never reads an
  // unset flag.
  thread_ = std::thread([this] { Execute(); });
}

TQoFlickeringThread::~TQoFlickeringThread() {
  // The thread sees the flag after at most one frame wait, so the join blocks for about one frame.
  terminated_ = true;
  if (thread_.joinable()) thread_.join();
}

void TQoFlickeringThread::Execute() {
  // Late frames show as a stutter of the mix, so this thread goes before the others.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  // The list belongs to the box, whose destructor stops this thread before the list goes.
  const TQoBitmap32List& pictures = box_.Pictures();
  int i = 0;
  while (!terminated_) {
    QoWaitForFrame();
    // Checking again after the wait means that a stop asked for during the wait costs no further
    // drawing.
    if (terminated_) break;
    // The handle is read again each frame; when it is null, that frame draws nothing.
    HWND window = box_.Handle();
    if (HDC dc = window ? GetDC(window) : nullptr) {
      QoDrawBitmap32(dc, *pictures.GetBitmap(i), 0, 0);
      ReleaseDC(window, dc);
    }
    // The index wraps around: with two screens it runs 0, 1, 0, 1, one screen per frame.
    if (++i >= pictures.Count()) i = 0;
  }
}

TQoFlickBox::TQoFlickBox(TQoScreenPair screens) {
  for (auto& screen : screens) pictures_.Add(std::move(screen));
}

std::unique_ptr<TQoFlickeringThread> TQoFlickBox::StartThread() {
  return std::make_unique<TQoFlickeringThread>(*this);
}

// ---------------------------------------------------------------------------------------
// Colour cycling

TQoPaletteCycleThread::TQoPaletteCycleThread(TQoPaletteCycleBox& box, int32_t width, int32_t height)
    : box_(box), width_(width), height_(height) {
  thread_ = std::thread([this] { Execute(); });
}

TQoPaletteCycleThread::~TQoPaletteCycleThread() {
  terminated_ = true;
  if (thread_.joinable()) thread_.join();
}

void TQoPaletteCycleThread::RequestSize(int32_t width, int32_t height) {
  // Width and height are stored separately; if a render reads one new value and one old value, the
  // size check in Execute sees the mismatch and renders again.
  width_.exchange(width);
  height_.exchange(height);
}

void TQoPaletteCycleThread::Render() {
  const int32_t w = width_.load(), h = height_.load();
  try {
    if (w > 0 && h > 0) {
      // The scaled copy is made on this thread, and Draw only copies it to the window.
      output_ = QoScaleTwoStage(box_.Picture(), w, h);
    } else {
      output_ = std::make_unique<TQoBitmap32>(0, 0);
    }
  } catch (...) {
    // Out of memory for a huge overlay: keep the last rendering.
  }
}

void TQoPaletteCycleThread::Draw() {
  HWND window = box_.Handle();
  // There is nothing to draw before the first successful render, or while there is no window.
  if (!output_ || !window) return;
  if (HDC dc = GetDC(window)) {
    QoDrawBitmap32(dc, *output_, 0, 0);
    ReleaseDC(window, dc);
  }
}

void TQoPaletteCycleThread::Execute() {
  // The first frame is rendered and drawn before the loop, so the overlay shows at once.
  Render();
  QoWaitForFrame();
  Draw();
  const ULONGLONG start = GetTickCount64();
  int64_t lastTick = 0;
  while (!terminated_) {
    QoWaitForFrame();
    if (terminated_) break;
    // Drawing comes before stepping, so a fresh rendering appears on the next frame.
    Draw();
    // The elapsed milliseconds become a tick number through QoCycleTick; one step is made each
    // time that number changes, so a late frame steps only once.
    const int64_t tick = QoCycleTick(static_cast<int64_t>(GetTickCount64() - start));
    if (tick != lastTick) {
      lastTick = tick;
      ++steps_;
      // Step reports whether the colours changed; a re-render then also uses the current size, so
      // the size check is skipped.
      if (box_.Picture().Step()) {
        Render();
        continue;
      }
    }
    // A new size without a step still needs a new scaled copy.
    if (output_ && (width_.load() != output_->Width || height_.load() != output_->Height)) {
      Render();
    }
  }
  // The rendering is freed on this thread before it ends.
  output_.reset();
}

TQoPaletteCycleBox::TQoPaletteCycleBox(const TQoBitmap& decoded, const TQoCycleRanges& ranges)
    : picture_(std::make_unique<TQoPaletteCycleBitmap32>(decoded, ranges)) {}

std::unique_ptr<TQoPaletteCycleThread> TQoPaletteCycleBox::StartThread() {
  // The thread starts with the client size at creation; later sizes arrive through RequestSize
  // from WndProc.
  return std::make_unique<TQoPaletteCycleThread>(*this, ClientWidth(), ClientHeight());
}

LRESULT TQoPaletteCycleBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SIZE carries the new client width in the low word of lParam and the height in the high
  // word.
  if (message == WM_SIZE && thread_) thread_->RequestSize(LOWORD(lParam), HIWORD(lParam));
  return TQoAnimationBox::WndProc(message, wParam, lParam);
}
