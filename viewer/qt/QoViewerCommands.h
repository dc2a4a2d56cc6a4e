#pragma once
// The commands of the viewer window's context menu, in menu order; the host's copy
// command runs the first.

enum TQoViewerCommand : int {
  kCmdCopyImage = 100,
  kCmdCopyComment,
  kCmdSaveBmp,
  kCmdSavePng,
  kCmdSaveGif,
  kCmdSavePalette
};
