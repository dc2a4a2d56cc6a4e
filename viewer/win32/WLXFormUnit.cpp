/*
 * Builds the viewer window from Win32 controls and connects it to the window model it derives
 * from. The model calls the Show methods to fill controls and show or hide them, and calls
 * MeasureControls and PlaceControls to lay them out. Notifications from the controls arrive as
 * WM_COMMAND and go back to the model through OnCommand. A keyboard hook that lives as long as the
 * window passes the Lister's keys from focused children to the form and turns Alt+letter into the
 * controls' access keys. Dark mode swaps in two brushes owned by the form and, when native is set,
 * the system's dark control theme.
 */
#include "viewer/win32/WLXFormUnit.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "base/QoErrors.h"
#include "viewer/QoViewPaint.h"
#include "viewer/win32/QoExportCommands.h"

namespace {

// How many items a dropped-down list shows (common controls 6; older ones ignore it).
constexpr UINT kCbSetMinVisible = 0x1701;

// Control ids come back in the low word of WM_COMMAND's wParam; the four option boxes take 11 to
// 14.
enum : int {
  kIdImageTypeBox = 10,
  kIdOptionBox = 11,  // + option number
  kIdGrayBox = 20,
  kIdFlickBox = 21,
};

// The buffer leaves room for the terminator that GetWindowTextW writes, and resizing to n drops
// it.
std::wstring TextOf(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

bool Visible(HWND window) {
  // Only the window's own WS_VISIBLE style is read, so a control counts as shown even while the
  // form itself is hidden.
  return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE);
}

void ShowControl(HWND window, bool visible) {
  // SW_SHOWNA shows a control without activating it; a null window, such as a flicker box that was
  // never made, is ignored.
  if (window) ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

void Place(HWND window, const TQoBounds& b) {
  if (window) {
    // Layout can give negative sizes in a small window, and these are clamped to 0.
    SetWindowPos(window, nullptr, b.Left, b.Top, std::max(b.Width, 0), std::max(b.Height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

TQoSize SizeOf(const SIZE& size) {
  return TQoSize{size.cx, size.cy};
}

// Fills a list and selects its item, or hides and empties it when the list is hidden.
void Fill(HWND box, const TQoChoiceList& list) {
  // The list is emptied even when it ends up hidden, so a hidden list holds no old items.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : list.Items) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(KivWide(item).c_str()));
  }
  if (list.Visible) {
    // Asking for as many visible items as there are lets the whole list drop down without a scroll
    // bar.
    SendMessageW(box, kCbSetMinVisible, list.Items.size(), 0);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(list.Selected), 0);
  }
  ShowControl(box, list.Visible);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Keyboard hook

namespace {

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM found) {
  // The 16-character buffer holds the class name being compared; longer names are cut short and so
  // never match.
  wchar_t name[16] = {};
  if (GetClassNameW(window, name, 16) && std::wstring(name) == L"#32768" &&
      IsWindowVisible(window)) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning FALSE stops the enumeration at the first open menu that is found.
    return FALSE;
  }
  return TRUE;
}

bool MenuOpenOnThisThread() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), &FindMenuWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

void TKeyboardHook::HandleMessage(MSG& message, bool removing) {
  // Only messages being taken off the queue count, so a peek that leaves a message in place does
  // not act on it twice. Messages for the form itself are skipped, so the keys it posts to itself
  // are not posted again; thread messages have no window.
  if (!removing || message.hwnd == handle_ || !message.hwnd) return;
  if (message.message == WM_SYSCHAR) {
    // The walk starts at the target window itself, so Alt+letter counts both on the form and on
    // any of its children.
    for (HWND w = message.hwnd; w; w = GetAncestor(w, GA_PARENT)) {
      if (w == handle_) {
        // Turning the message into WM_NULL keeps the default Alt handling from running once a
        // control has taken the key.
        if (form_.HandleAccessKey(static_cast<wchar_t>(message.wParam))) message.message = WM_NULL;
        return;
      }
    }
    return;
  }
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return;
  if (!QoIsListerKey(static_cast<int>(message.wParam), VK_ESCAPE)) return;
  // The walk starts at the parent, so only keys aimed at controls inside the form are forwarded.
  for (HWND w = GetAncestor(message.hwnd, GA_PARENT); w; w = GetAncestor(w, GA_PARENT)) {
    if (w != handle_) continue;
    // While a list is dropped down or a menu is open the key stays there; Escape then closes the
    // list rather than the Lister.
    if (!form_.AnyListDroppedDown() && !MenuOpenOnThisThread()) {
      // The key is posted rather than sent, and the original message is left unchanged, so the
      // focused control still receives it.
      PostMessageW(handle_, message.message, message.wParam, message.lParam);
    }
    return;
  }
}

// ---------------------------------------------------------------------------------------
// TprWLXForm

TprWLXForm::TprWLXForm(HWND parentWindow) {
  RECT area{0, 0, 0, 0};
  // Without a parent the form starts at 0 x 0.
  if (parentWindow) GetClientRect(parentWindow, &area);
  CreateHandle(L"TprWLXForm", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT,
               parentWindow, 0, 0, area.right - area.left, area.bottom - area.top);
  try {
    CreateControls();
  } catch (...) {
    // No window may outlive a form that was never finished.
    image_.reset();
    palette_.reset();
    DestroyHandle();
    if (menu_) DestroyMenu(menu_);
    throw;
  }
}

void TprWLXForm::CreateControls() {
  // Metrics come first because ApplyMetrics and Rearrange below read the fonts and sizes.
  metrics_.Update(Handle());
  image_ = std::make_unique<TQoImage>();
  image_->CreateIn(Handle());
  image_->SetVisible(true);
  imageTypeLabel_ = MakeControl(L"STATIC", KivWide(kQoImageTypeCaption), SS_LEFT | SS_NOPREFIX, 0);
  imageTypeBox_ =
      MakeControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kIdImageTypeBox);
  title_ = MakeControl(L"STATIC", L"", SS_CENTER | SS_NOPREFIX, 0);
  info_ = MakeControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0);
  for (int k = 0; k < 4; ++k) {
    optionLabels_[k] = MakeControl(L"STATIC", KivWide(kQoOptionCaptions[k]), SS_LEFT, 0);
    optionBoxes_[k] =
        MakeControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kIdOptionBox + k);
  }
  palette_ = std::make_unique<TQoDestPalette>();
  palette_->CreateIn(Handle());
  grayBox_ =
      MakeControl(L"BUTTON", KivWide(kQoGrayCaption), BS_AUTOCHECKBOX | WS_TABSTOP, kIdGrayBox);
  // Only the grey box is shown now; the other controls wait for the model's Show calls.
  ShowControl(grayBox_, true);
  // Without the compositor's frame wait there is no flicker box, and code that uses flickBox_
  // checks it for null.
  if (QoHasFrameWait()) {
    flickBox_ = MakeControl(L"BUTTON", KivWide(kQoFlickerCaption), BS_AUTOCHECKBOX | WS_TABSTOP,
                            kIdFlickBox);
  }

  menu_ = CreatePopupMenu();
  for (const TQoMenuItem& item : kQoViewerMenu) {
    // Each item's id is its command number, which reaches OnCommand through WM_COMMAND.
    AppendMenuW(menu_, MF_STRING, item.Command, KivWide(item.Caption).c_str());
  }

  ApplyMetrics();
  Rearrange();
}

TprWLXForm::~TprWLXForm() {
  // The view's threads stop before anything they might still look at goes.
  image_.reset();
  palette_.reset();
  DestroyHandle();
  if (menu_) DestroyMenu(menu_);
  // The brushes are deleted only after the window is gone, since WndProc hands them out while
  // painting.
  if (windowBrush_) DeleteObject(windowBrush_);
  if (fieldBrush_) DeleteObject(fieldBrush_);
}

namespace {

COLORREF ColorRefOf(uint32_t rgb) {
  return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

// The system's dark theme for a control (Windows 10 1809 and later); elsewhere nothing.
void SetControlTheme(HWND control, bool dark) {
  using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // This is looked up once; the pointer stays null when the library or its export is missing, and
  // the library stays loaded.
  static const auto setWindowTheme = [] {
    HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
    return uxtheme ? reinterpret_cast<TSetWindowTheme>(
                         reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")))
                   : nullptr;
  }();
  if (setWindowTheme && control)
    setWindowTheme(control, dark ? L"DarkMode_Explorer" : nullptr, nullptr);
}

}  // namespace

void TprWLXForm::SetDarkMode(bool dark, bool native) {
  // Nothing is done when both flags keep their values.
  if (dark == dark_ && native == darkNative_) return;
  // The system theme follows dark and native together: going from (true,false) to (true,true)
  // changes it, while going from (false,false) to (true,false) does not.
  const bool themeChanged = (dark && native) != (dark_ && darkNative_);
  dark_ = dark;
  darkNative_ = native;
  // The brushes are made at the first switch to dark and kept until the destructor, through any
  // later light phases too.
  if (dark && !windowBrush_) {
    windowBrush_ = CreateSolidBrush(ColorRefOf(QoDarkViewerColors().Window));
    fieldBrush_ = CreateSolidBrush(ColorRefOf(QoDarkViewerColors().Field));
  }
  if (themeChanged) {
    for (HWND control : {imageTypeBox_, grayBox_, flickBox_, optionBoxes_[0], optionBoxes_[1],
                         optionBoxes_[2], optionBoxes_[3]}) {
      SetControlTheme(control, dark && native);
    }
  }
  image_->SetDark(dark);
  palette_->SetDark(dark);
  if (HandleAllocated()) {
    // RDW_ERASE sends WM_ERASEBKGND, which fills with the new brush, and RDW_ALLCHILDREN repaints
    // the controls so that they ask for their colours again.
    RedrawWindow(Handle(), nullptr, nullptr,
                 RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

HWND TprWLXForm::MakeControl(const wchar_t* className, const std::wstring& text, DWORD style,
                             int id) {
  // Controls start at 0 x 0 and get their bounds from PlaceControls; the id passed as the menu
  // handle is what WM_COMMAND later reports.
  HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, Handle(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  // The throw reaches the constructor, which frees whatever was already made.
  if (!control) throw EQoError("Cannot create a control");
  return control;
}

void TprWLXForm::CreateWnd() {
  // The hook lives exactly as long as the window handle.
  hook_ = std::make_unique<TKeyboardHook>(*this, Handle());
}

void TprWLXForm::DestroyWnd() {
  hook_.reset();
}

void TprWLXForm::Show() {
  ShowWindow(Handle(), SW_SHOW);
  // Focus goes to the image type list only when the model has shown it.
  if (Visible(imageTypeBox_)) SetFocus(imageTypeBox_);
}

HWND TprWLXForm::Open(HWND parentWindow, TQoCandidates candidates) {
  // Until release, a throw from LoadSource or Show frees both the form and its window.
  auto form = std::make_unique<TprWLXForm>(parentWindow);
  form->LoadSource(std::move(candidates));
  form->Show();
  // On success the form object is let go, and only its window handle is returned.
  return form.release()->Handle();
}

void TprWLXForm::ShowImageTypes(const TQoImageTypeHeader& header) {
  SetWindowTextW(imageTypeLabel_, KivWide(header.LabelText).c_str());
  // The alignment bits are cleared before the chosen alignment is set.
  LONG_PTR style = GetWindowLongPtrW(imageTypeLabel_, GWL_STYLE) & ~(SS_LEFT | SS_CENTER);
  SetWindowLongPtrW(imageTypeLabel_, GWL_STYLE, style | (header.Centred ? SS_CENTER : SS_LEFT));
  ShowControl(imageTypeLabel_, true);
  Fill(imageTypeBox_, header.Box);
}

void TprWLXForm::ShowTexts(const std::string& title, const std::string& info) {
  SetWindowTextW(title_, KivWide(title).c_str());
  // An empty text hides its label.
  ShowControl(title_, !title.empty());
  SetWindowTextW(info_, KivWide(info).c_str());
  ShowControl(info_, !info.empty());
}

void TprWLXForm::ShowChoices(int option, const TQoChoiceList& list) {
  Fill(optionBoxes_[option], list);
  // The caption shows and hides together with its list.
  ShowControl(optionLabels_[option], list.Visible);
}

void TprWLXForm::ShowFlickerChoice(bool offered) {
  if (flickBox_) ShowControl(flickBox_, offered);
}

bool TprWLXForm::AnyListDroppedDown() const {
  // Every list is asked, including hidden ones; a hidden list is never dropped down.
  if (SendMessageW(imageTypeBox_, CB_GETDROPPEDSTATE, 0, 0)) return true;
  for (HWND box : optionBoxes_) {
    if (SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0)) return true;
  }
  return false;
}

bool TprWLXForm::HandleAccessKey(wchar_t key) {
  // Access keys are compared in upper case, so Alt+g and Alt+G match the same caption.
  const auto upper = static_cast<wchar_t>(std::towupper(key));
  // The option lists are tried first, so a key shared with a check box goes to the list.
  for (int k = 0; k < 4; ++k) {
    if (Visible(optionBoxes_[k]) && QoAccessKeyOf(kQoOptionCaptions[k]) == upper) {
      SetFocus(optionBoxes_[k]);
      return true;
    }
  }
  for (const auto& [check, caption] :
       {std::pair{grayBox_, kQoGrayCaption}, {flickBox_, kQoFlickerCaption}}) {
    // A flicker box that was never made is never Visible.
    if (Visible(check) && QoAccessKeyOf(caption) == upper) {
      SetFocus(check);
      // BM_CLICK toggles the box and sends BN_CLICKED, so the model hears about it through
      // OnCommand, just as after a mouse click.
      SendMessageW(check, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

int TprWLXForm::BoxHeight() const {
  RECT r{};
  // This one height stands for every list in the layout.
  GetWindowRect(imageTypeBox_, &r);
  return r.bottom - r.top;
}

void TprWLXForm::ApplyMetrics() {
  const auto font = reinterpret_cast<WPARAM>(metrics_.Font);
  for (HWND control : {imageTypeLabel_, imageTypeBox_, title_, grayBox_, flickBox_}) {
    if (control) SendMessageW(control, WM_SETFONT, font, FALSE);
  }
  for (int k = 0; k < 4; ++k) {
    SendMessageW(optionLabels_[k], WM_SETFONT, font, FALSE);
    SendMessageW(optionBoxes_[k], WM_SETFONT, font, FALSE);
  }
  SendMessageW(info_, WM_SETFONT, reinterpret_cast<WPARAM>(metrics_.FixedFont), FALSE);
  // Cells are one character wide plus 2 pixels: a width of 7.4 rounds to 7, which gives 9-pixel
  // cells.
  palette_->SetCellSize(static_cast<int32_t>(std::lround(metrics_.CharWidth)) + 2);
}

void TprWLXForm::MeasureControls(TQoLayoutInput& in) {
  in.ClientWidth = ClientWidth();
  in.ClientHeight = ClientHeight();
  QoSetDialogSpacing(in, metrics_.CharWidth, metrics_.FontHeight);
  in.ImageTypeLabel = SizeOf(metrics_.TextSize(TextOf(imageTypeLabel_), metrics_.Font, true));
  in.BoxHeight = BoxHeight();
  // A text with a capital and a descender gives the full line height.
  in.TitleHeight = in.OptionLabelHeight = metrics_.TextSize(L"Ag", metrics_.Font).cy;
  in.Info = SizeOf(metrics_.TextSize(TextOf(info_), metrics_.FixedFont, true));
  in.PaletteDisplay = SizeOf(palette_->AutoSize());
  in.GrayBox = SizeOf(metrics_.CheckBoxSize(TextOf(grayBox_)));
  in.FlickerPresent = flickBox_ != nullptr;
  // The flicker size is filled in only when the box exists.
  if (flickBox_) in.FlickerBox = SizeOf(metrics_.CheckBoxSize(TextOf(flickBox_)));
}

void TprWLXForm::PlaceControls(const TQoLayoutInput& in, const TQoLayout& layout) {
  Place(imageTypeLabel_, layout.ImageTypeLabel);
  // A drop-down list's window height includes its open list.
  const int itemHeight = static_cast<int>(SendMessageW(imageTypeBox_, CB_GETITEMHEIGHT, 0, 0));
  auto placeBox = [&](HWND box, TQoBounds b) {
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    // With 5 items of 16 pixels, a 21-pixel box is given 21 + 82 = 103 pixels; an empty list still
    // keeps room for one item.
    b.Height += itemHeight * std::max(count, 1) + 2;
    Place(box, b);
  };
  // Hidden controls keep their old bounds.
  if (in.ImageTypeBoxVisible) placeBox(imageTypeBox_, layout.ImageTypeBox);
  if (in.TitleVisible) Place(title_, layout.Title);
  if (in.InfoVisible) Place(info_, layout.Info);
  for (int k = 0; k < 4; ++k) {
    if (!in.OptionVisible[k]) continue;
    Place(optionLabels_[k], layout.OptionLabel[k]);
    placeBox(optionBoxes_[k], layout.OptionBox[k]);
  }
  // The palette, the grey box and the picture are placed on every call.
  Place(palette_->Handle(), layout.PaletteDisplay);
  Place(grayBox_, layout.GrayBox);
  if (flickBox_) Place(flickBox_, layout.FlickerBox);
  Place(image_->Handle(), layout.Image);
}

void TprWLXForm::OnCommand(int id, int code) {
  if (id == kIdImageTypeBox && code == CBN_SELCHANGE) {
    ChooseImageType(static_cast<int>(SendMessageW(imageTypeBox_, CB_GETCURSEL, 0, 0)));
  } else if (id >= kIdOptionBox && id < kIdOptionBox + 4 && code == CBN_SELCHANGE) {
    const int k = id - kIdOptionBox;
    ChooseOption(k, static_cast<int>(SendMessageW(optionBoxes_[k], CB_GETCURSEL, 0, 0)));
  } else if (id == kIdGrayBox && code == BN_CLICKED) {
    ChooseGray(SendMessageW(grayBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (id == kIdFlickBox && code == BN_CLICKED) {
    ChooseFlicker(SendMessageW(flickBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (id >= kCmdCopyImage && id <= kCmdSavePalette) {
    RunCommand(id);
  }
}

void TprWLXForm::CopyPicture(const TQoBitmap& picture) {
  QoCopyPictureToClipboard(Handle(), picture);
}

void TprWLXForm::CopyText(const std::string& text) {
  QoCopyTextToClipboard(Handle(), text);
}

bool TprWLXForm::ChooseSaveFile(const std::string& extension, std::string& path) {
  return CreateSaveDialog(Handle(), SaveFolder(), ShownName(), extension, path);
}

void TprWLXForm::ShowException(const std::exception& e) {
  KivShowException(Handle(), e);
}

void TprWLXForm::ShowContextMenu(LPARAM position) {
  // The coordinates are signed screen positions, which are negative on a monitor to the left of or
  // above the main one.
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  // A value of -1 means the menu was asked for from the keyboard; it then opens at the form's
  // top-left corner.
  if (position == -1) {
    at = {0, 0};
    ClientToScreen(Handle(), &at);
  }
  // Enabled states are set again from CommandEnabled every time the menu opens.
  for (const TQoMenuItem& item : kQoViewerMenu) {
    EnableMenuItem(menu_, item.Command,
                   MF_BYCOMMAND | (CommandEnabled(item.Command) ? MF_ENABLED : MF_GRAYED));
  }
  // The chosen item comes back to the form as WM_COMMAND.
  TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(),
                 nullptr);
}

LRESULT TprWLXForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Colours change only in dark mode once the brushes exist; otherwise the controls get the
  // system's colours.
  if (dark_ && windowBrush_) {
    const TQoViewerColors& c = QoDarkViewerColors();
    switch (message) {
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, windowBrush_);
        return 1;
      }
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ColorRefOf(c.Text));
        SetBkColor(dc, ColorRefOf(c.Window));
        // The returned brush paints the control's background, and the form keeps owning it.
        return reinterpret_cast<LRESULT>(windowBrush_);
      }
      case WM_CTLCOLOREDIT:
      // Fields and dropped-down lists get the field colours.
      case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ColorRefOf(c.FieldText));
        SetBkColor(dc, ColorRefOf(c.Field));
        return reinterpret_cast<LRESULT>(fieldBrush_);
      }
      default:
        break;
    }
  }
  switch (message) {
    case WM_COMMAND:
      // The low word holds the control or menu id, and the high word holds the notification code.
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(lParam);
      return 0;
    default:
      return TkivShellBaseUIForm::WndProc(message, wParam, lParam);
  }
}
