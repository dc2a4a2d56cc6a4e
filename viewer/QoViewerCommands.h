#pragma once
// The commands of the viewer window's context menu, in menu order, with their captions.
// On Windows the items carry these identifiers in WM_COMMAND, and programs that drive the
// window from outside post them too; the Lister's copy command runs the first.

#include <array>

enum TQoViewerCommand : int {
  kCmdCopyImage = 100,
  kCmdCopyComment,
  kCmdSaveBmp,
  kCmdSavePng,
  kCmdSaveGif,
  kCmdSavePalette
};

struct TQoMenuItem {
  TQoViewerCommand Command;
  const char* Caption;
};

inline constexpr std::array<TQoMenuItem, 6> kQoViewerMenu{{
    {kCmdCopyImage, "Copy image"},
    {kCmdCopyComment, "Copy comment"},
    {kCmdSaveBmp, "Save image as BMP..."},
    {kCmdSavePng, "Save image as PNG..."},
    {kCmdSaveGif, "Save image as GIF..."},
    {kCmdSavePalette, "Save palette as PAL..."},
}};
