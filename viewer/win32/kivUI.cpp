/*
 * Binds native windows to their C++ objects through one shared window procedure, keeps a locked
 * map from each handle to its object for FindControl, and turns exceptions from handlers into a
 * message box. CreateHandle passes the object as the creation parameter. WM_NCCREATE stores it in
 * the window's user data and in the map, WM_CREATE then runs CreateWnd, WM_DESTROY runs
 * DestroyWnd, and WM_NCDESTROY unlinks the object again. TkivUIMetrics builds the UI and fixed
 * fonts for a window's DPI and the character width that dialog units derive from, and the form
 * base reruns that pass when DPI, theme or fonts change. Message hooks share one WH_GETMESSAGE
 * hook per thread and hand each message to every hook object of that thread.
 */
#include "viewer/win32/kivUI.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/QoErrors.h"

namespace {

// Every live window object of the module by its handle. Windows are used on the
// thread that created them, but several host threads may each hold viewers.
std::mutex controlsLock;
// A function-local static, so the map exists on first use whatever the order of static
// initialisation; each access in this file holds controlsLock.
std::map<HWND, TkivWinControl*>& Controls() {
  static std::map<HWND, TkivWinControl*> controls;
  return controls;
}

HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  // Asks for the module that contains this code, which need not be the process's executable, so
  // classes register under the module's own instance; the load count is left unchanged.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
  return module;
}

}  // namespace

std::wstring KivWide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // Two passes: the first, with no buffer, returns the count of UTF-16 units, and the second fills
  // the string. A failing first call returns 0, and max keeps the size from going negative.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string KivUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  // The same measure-then-fill passes as KivWide, in the other direction.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

void KivShowException(HWND owner, const std::exception& e) {
  // Only EQoWarning and classes derived from it get the warning icon; a pointer dynamic_cast
  // yields null for any other type instead of throwing.
  const bool warning = dynamic_cast<const EQoWarning*>(&e) != nullptr;
  MessageBoxW(owner, KivWide(e.what()).c_str(), L"OrvalonWLX",
              MB_OK | (warning ? MB_ICONWARNING : MB_ICONERROR));
}

// ---------------------------------------------------------------------------------------
// TkivWinControl

TkivWinControl::~TkivWinControl() {
  DestroyHandle();
}

TkivWinControl* TkivWinControl::FindControl(HWND handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(controlsLock);
  const auto it = Controls().find(handle);
  return it == Controls().end() ? nullptr : it->second;
}

void TkivWinControl::CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent,
                                  int left, int top, int width, int height) {
  HINSTANCE instance = ModuleInstance();
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class that is already registered keeps its first registration, so a different ClassStyle
  // from a later class using the same name has no effect.
  if (!GetClassInfoExW(instance, className, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = ClassStyle();
    wc.lpfnWndProc = &TkivWinControl::StaticWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = className;
    // ERROR_CLASS_ALREADY_EXISTS counts as success: another thread may register the same name
    // between the lookup and this call.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw EQoError("Cannot register a window class");
    }
  }
  // Passes this as the creation parameter, so StaticWndProc sets handle_ at WM_NCCREATE, inside
  // this call. The messages of creation from then on already reach the object, and the returned
  // handle need not be stored here.
  HWND hwnd = CreateWindowExW(exStyle, className, L"", style, left, top, width, height, parent,
                              nullptr, instance, this);
  // The result is also null when the WM_CREATE handling returned -1.
  if (!hwnd) throw EQoError("Cannot create a window");
}

void TkivWinControl::DestroyHandle() {
  // destroying_ is set between WM_DESTROY and WM_NCDESTROY, so a call made while the window is
  // already going down does not destroy it a second time.
  if (handle_ && !destroying_) DestroyWindow(handle_);
}

void TkivWinControl::SetBounds(int left, int top, int width, int height) {
  if (handle_) {
    // Negative sizes from a layout squeezed below its margins become 0.
    SetWindowPos(handle_, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TkivWinControl::SetVisible(bool visible) {
  // SW_SHOWNA shows the window without activating it.
  if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

int TkivWinControl::ClientWidth() const {
  RECT r{};
  if (handle_) GetClientRect(handle_, &r);
  return r.right - r.left;
}

int TkivWinControl::ClientHeight() const {
  RECT r{};
  if (handle_) GetClientRect(handle_, &r);
  return r.bottom - r.top;
}

void TkivWinControl::Invalidate() {
  // The FALSE flag does not request a WM_ERASEBKGND for the invalidated area.
  if (handle_) InvalidateRect(handle_, nullptr, FALSE);
}

LRESULT TkivWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TkivWinControl::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  TkivWinControl* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<TkivWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    std::lock_guard<std::mutex> guard(controlsLock);
    Controls()[hwnd] = self;
  } else {
    self = reinterpret_cast<TkivWinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE, and any message after WM_NCDESTROY cleared the user data, go to
  // the default procedure.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Exceptions end here: unwinding through the system's dispatcher is not allowed.
  try {
    switch (message) {
      case WM_CREATE: {
        const LRESULT result = self->WndProc(message, wParam, lParam);
        // CreateWnd runs only when the derived WndProc accepted WM_CREATE; -1 aborts creation and
        // skips it.
        if (result != -1) self->CreateWnd();
        return result;
      }
      case WM_DESTROY:
        // Set before DestroyWnd, so DestroyHandle called during teardown does nothing.
        self->destroying_ = true;
        self->DestroyWnd();
        return self->WndProc(message, wParam, lParam);
      case WM_NCDESTROY: {
        // The derived handler still sees WM_NCDESTROY before the object is unlinked; afterwards
        // HandleAllocated is false and FindControl no longer finds the handle.
        const LRESULT result = self->WndProc(message, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        {
          std::lock_guard<std::mutex> guard(controlsLock);
          Controls().erase(hwnd);
        }
        self->handle_ = nullptr;
        self->destroying_ = false;
        return result;
      }
      default:
        return self->WndProc(message, wParam, lParam);
    }
  } catch (const std::exception& e) {
    // The toolkit's default handling of an exception in a handler: tell the user.
    KivShowException(hwnd, e);
    // A handler that threw yields 0 for any message. For WM_CREATE this means creation goes on and
    // CreateWnd is skipped.
    return 0;
  } catch (...) {
    return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Metrics

UINT QoDpiOfWindow(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  // Looked up once per process, because GetDpiForWindow can be missing from user32; without it, or
  // for a null window, the screen's logical DPI is used.
  static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = 0;
  if (getDpiForWindow && window) dpi = getDpiForWindow(window);
  if (dpi == 0) {
    HDC dc = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  }
  // 96 is the last resort when the screen reports 0.
  return dpi ? dpi : 96;
}

TkivUIMetrics::TkivUIMetrics() = default;

TkivUIMetrics::~TkivUIMetrics() {
  if (Font) DeleteObject(Font);
  if (FixedFont) DeleteObject(FixedFont);
}

void TkivUIMetrics::Update(HWND window) {
  Dpi = QoDpiOfWindow(window);
  // The message font of the system, at 96 dpi scaled to the window's.
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTW ui{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
    ui = ncm.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // lfMessageFont is sized for the screen's logical DPI. For example, a height of -12 on a
    // 96-dpi screen becomes -18 for a 144-dpi window.
    if (screenDpi > 0) ui.lfHeight = MulDiv(ui.lfHeight, static_cast<int>(Dpi), screenDpi);
  } else {
    // Without system metrics, the stock GUI font is used as it stands, unscaled.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(ui), &ui);
  }
  LOGFONTW fixed{};
  GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof(fixed), &fixed);
  // The stock fixed font is taken as a 96-dpi size: a height of 16 becomes 24 at 144 dpi.
  fixed.lfHeight = MulDiv(fixed.lfHeight, static_cast<int>(Dpi), 96);
  fixed.lfWidth = MulDiv(fixed.lfWidth, static_cast<int>(Dpi), 96);

  HFONT newFont = CreateFontIndirectW(&ui);
  HFONT newFixed = CreateFontIndirectW(&fixed);
  // Both new fonts are made before an old one is freed, so a failure leaves the previous pair in
  // place and in use.
  if (!newFont || !newFixed) {
    if (newFont) DeleteObject(newFont);
    if (newFixed) DeleteObject(newFixed);
    throw EQoError("Cannot create the UI fonts");
  }
  if (Font) DeleteObject(Font);
  if (FixedFont) DeleteObject(FixedFont);
  Font = newFont;
  FixedFont = newFixed;

  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font);
  static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SIZE size{};
  // 52 is the letter count of kLetters without its terminator. For example, an extent of 312
  // pixels gives a CharWidth of 6.0.
  GetTextExtentPoint32W(dc, kLetters, 52, &size);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  CharWidth = size.cx / 52.0;
  FontHeight = tm.tmHeight;
}

// A horizontal dialog unit is a quarter of the average character width.
int TkivUIMetrics::DialogUnitsX(int units) const {
  // For example, 3 units at a CharWidth of 6.0 give 4.5, which lround rounds up to 5.
  return static_cast<int>(std::lround(units * CharWidth / 4.0));
}

SIZE TkivUIMetrics::TextSize(const std::wstring& text, HFONT font, bool noPrefix) const {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : Font);
  RECT r{0, 0, 0, 0};
  // An empty text is measured as one space, so the height stays that of one line; its width is
  // then set to 0.
  const std::wstring measured = text.empty() ? L" " : text;
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r,
            DT_CALCRECT | DT_LEFT | DT_TOP | (noPrefix ? DT_NOPREFIX : 0));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  SIZE size{r.right - r.left, r.bottom - r.top};
  if (text.empty()) size.cx = 0;
  return size;
}

SIZE TkivUIMetrics::CheckBoxSize(const std::wstring& caption) const {
  const SIZE text = TextSize(caption, Font);
  // The menu check mark size is taken as a 96-dpi value and scaled. Three dialog units separate
  // box and caption, and 2 pixels of slack are added to each dimension.
  const int box = MulDiv(GetSystemMetrics(SM_CXMENUCHECK), static_cast<int>(Dpi), 96);
  return SIZE{box + DialogUnitsX(3) + text.cx + 2, std::max<LONG>(box, text.cy) + 2};
}

// ---------------------------------------------------------------------------------------
// TkivShellBaseUIForm

void TkivShellBaseUIForm::UpdateMetrics() {
  // Before the window exists there is no DPI to read, so the call does nothing.
  if (!HandleAllocated()) return;
  metrics_.Update(Handle());
  ApplyMetrics();
  ArrangeControls();
}

LRESULT TkivShellBaseUIForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DPICHANGED:
    case 0x02E3:  // WM_DPICHANGED_AFTERPARENT: a child window's DPI followed its parent
    case WM_THEMECHANGED:
    case WM_FONTCHANGE:
      UpdateMetrics();
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS || wParam == SPI_SETICONTITLELOGFONT) UpdateMetrics();
      break;
    case WM_SIZE:
      // metrics_.Font stays null until the first UpdateMetrics, so a WM_SIZE sent during creation
      // arranges nothing.
      if (HandleAllocated() && metrics_.Font) {
        // No half-arranged frames: the window repaints once the controls stand.
        SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
        ArrangeControls();
        SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
        RedrawWindow(Handle(), nullptr, nullptr,
                     RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
      }
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Handle(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      // Returning nonzero tells the system the background is already erased.
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // Static controls get the button-face background to match the form. The brush comes from
      // GetSysColorBrush and is system-owned, so it is not freed.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      break;
  }
  return TkivWinControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// TkivMessageHook

namespace {

// One system hook per thread serves every hook object of that thread: the system's
// callback does not say which registration it belongs to.
struct TThreadHooks {
  HHOOK System = nullptr;
  std::vector<TkivMessageHook*> Objects;
};
thread_local TThreadHooks threadHooks;

}  // namespace

TkivMessageHook::TkivMessageHook() {
  // The first hook object on a thread installs the system hook; later ones share it.
  if (!threadHooks.System) {
    threadHooks.System =
        SetWindowsHookExW(WH_GETMESSAGE, &TkivMessageHook::HookProc, nullptr, GetCurrentThreadId());
    if (!threadHooks.System) throw EQoError("Cannot install the message hook");
  }
  hook_ = threadHooks.System;
  threadHooks.Objects.push_back(this);
}

TkivMessageHook::~TkivMessageHook() {
  std::lock_guard<std::mutex> guard(lock_);
  auto& objects = threadHooks.Objects;
  objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
  // The last hook object of the thread to go removes the system hook.
  if (objects.empty() && threadHooks.System) {
    UnhookWindowsHookEx(threadHooks.System);
    threadHooks.System = nullptr;
  }
}

LRESULT CALLBACK TkivMessageHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  // The chain runs before any handler sees the message, and its result is returned unchanged.
  const LRESULT result = CallNextHookEx(threadHooks.System, code, wParam, lParam);
  if (code >= 0 && lParam) {
    MSG& message = *reinterpret_cast<MSG*>(lParam);
    // A copy: a handler may free a window and with it its hook object.
    const std::vector<TkivMessageHook*> objects = threadHooks.Objects;
    for (TkivMessageHook* object : objects) {
      // Skips objects that an earlier handler of this same message removed; iterating the copy
      // keeps the loop valid while Objects changes.
      if (std::find(threadHooks.Objects.begin(), threadHooks.Objects.end(), object) ==
          threadHooks.Objects.end()) {
        continue;
      }
      try {
        std::lock_guard<std::mutex> guard(object->lock_);
        // wParam is PM_REMOVE when the message is taken off the queue, and PM_NOREMOVE for a peek
        // that leaves it there.
        object->HandleMessage(message, wParam == PM_REMOVE);
      } catch (...) {
      }
    }
  }
  return result;
}
