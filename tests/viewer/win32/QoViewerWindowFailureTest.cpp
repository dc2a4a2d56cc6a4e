// The viewer window facing an engine that fails while decoding: opening leaves no window
// behind, and a choice whose picture cannot be decoded is reported while the window goes
// on working.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/QoErrors.h"
#include "color/QoBitmap.h"
#include "color/QoPaletteTypes.h"
#include "support/QoTestFiles.h"
#include "viewer/win32/WLXFormUnit.h"

namespace {

// "BRK" + mode byte: 'A' fails always; 'W' fails only in white-on-black. 8 x 8 pixels.
class TBrittleEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TBrittleEngine";
  static uint8_t Detect(TQoLoadSource& source) {
    return source.Bytes().Matches(0, "BRK") && source.Size == 4 ? 9 : 0;
  }
  explicit TBrittleEngine(TQoLoadSource& source) : TQoSourceEngine(source, ClassName) {
    Width = 8;
    Height = 8;
    ColorDepth = 1;
    AddPaletteType(ptBW);
    AddPaletteType(ptWB);
    PaletteType = ptBW;
  }
  std::unique_ptr<TQoBitmap> Decode() override {
    const char mode = static_cast<char>(Bytes().U8(3));
    // Mode 'W' lets opening succeed in ptBW and throws only once ptWB is chosen. The throw comes
    // before SetMonoPalette, so a failed decode leaves the palette as it was.
    if (mode == 'A' || (mode == 'W' && PaletteType == ptWB)) {
      throw EQoError("The picture data is damaged");
    }
    SetMonoPalette(PaletteType == ptWB);
    auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
    for (int y = 0; y < Height; ++y) {
      // (x ^ y) & 1 alternates the two palette indices, so (0,0) gets 0, (1,0) gets 1 and (1,1)
      // gets 0 again.
      for (int x = 0; x < Width; ++x) bmp->SetPixel(x, y, static_cast<uint8_t>((x ^ y) & 1));
    }
    return bmp;
  }
};

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  // The capture-free lambda converts to the enumeration callback, and the vector travels through
  // the LPARAM. Grandchildren are listed too.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The message boxes met inside a handler, answered by a thread timer from their own
// modal loop.
std::vector<std::wstring> messages;

// "#32770" is the system dialog class that message boxes use. Returning FALSE stops the
// enumeration at the first visible one.
BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
  if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Runs from the message box's own modal loop, because the SendMessageW in Choose blocks until the
// form's handler returns. If no box is up yet, it returns and the 50 ms timer tries again.
void CALLBACK AnswerMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  std::wstring text;
  // The box may hold more than one Static control, so the longest text is taken as the message.
  for (HWND child : ChildrenOf(box)) {
    if (ClassOf(child) == L"Static" && TextOf(child).size() > text.size()) text = TextOf(child);
  }
  messages.push_back(text);
  // Posting IDOK closes the box, so the handler and the blocked SendMessageW can return.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

struct ViewerWindowFailure : ::testing::Test {
  TQoEngineRegistry registry;
  TQoTempFolder folder;
  HWND parent = nullptr;

  void SetUp() override {
    registry.RegisterEngine(QoEngineClassOf<TBrittleEngine>());
    parent = CreateWindowExW(0, L"Static", L"lister", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                             600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // messages is shared by every test, so each test starts with it empty.
    messages.clear();
  }
  void TearDown() override { DestroyWindow(parent); }

  TQoCandidates Source(char mode) {
    const std::string path =
        folder.Write(std::string("picture-") + mode + ".brk", std::string("BRK") + mode);
    return QoOpenFile(path, registry, {});
  }

  // Chooses item index of a combo box as the user does: selection, then the notification.
  void Choose(HWND form, HWND box, int index) {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // A timer with no window is dispatched by whatever message loop runs on this thread, including
    // the message box's.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerMessageBox);
    SendMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
    // Killing the timer afterwards keeps a later box from being answered and counted by this
    // choice's timer.
    KillTimer(nullptr, timer);
  }
};

}  // namespace

TEST_F(ViewerWindowFailure, OpeningAFailingPictureLeavesNoWindow) {
  TQoCandidates source = Source('A');
  ASSERT_TRUE(source.Count() == 1);
  EXPECT_THROW(TprWLXForm::Open(parent, std::move(source)), EQoError);
  // An empty child list shows that the failed open left no partial form inside the parent.
  EXPECT_TRUE(ChildrenOf(parent).empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ViewerWindowFailure, AFailingChoiceIsReportedAndTheWindowStaysUsable) {
  HWND window = TprWLXForm::Open(parent, Source('W'));
  ASSERT_NE(nullptr, window);
  auto* form = dynamic_cast<TprWLXForm*>(TkivWinControl::FindControl(window));
  ASSERT_NE(nullptr, form);
  HWND paletteBox = nullptr;
  // Only the visible combo box with exactly two items qualifies, matching the engine's two palette
  // types.
  for (HWND child : ChildrenOf(window)) {
    if (ClassOf(child) == L"ComboBox" && IsWindowVisible(child) &&
        SendMessageW(child, CB_GETCOUNT, 0, 0) == 2) {
      paletteBox = child;
    }
  }
  ASSERT_NE(nullptr, paletteBox);

  Choose(window, paletteBox, 1);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(L"The picture data is damaged", messages[0]);
  EXPECT_TRUE(IsWindow(window));

  // Back to the first palette type: the picture is there again, without a message.
  Choose(window, paletteBox, 0);
  EXPECT_EQ(1u, messages.size());
  // Choosing index 0 restores ptBW on the engine, with a two-entry palette and a working copy
  // command.
  EXPECT_EQ(ptBW, form->CurrentEngine()->PaletteType);
  EXPECT_EQ(2, form->PaletteDisplay().Palette().GetCount());
  EXPECT_TRUE(form->RunCommand(kCmdCopyImage));
  // Deleting the form must also remove its window from the parent, which the next check verifies.
  delete form;
  EXPECT_TRUE(ChildrenOf(parent).empty());
}
