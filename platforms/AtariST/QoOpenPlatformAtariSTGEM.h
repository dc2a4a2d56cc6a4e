#pragma once
// GEM bit images: the desktop's raster files, plain or with the palette or colour model
// that later programs added to the header.

#include <vector>

#include "platforms/AtariST/QoOpenPlatformAtariST.h"

class TQoAtariSTGEMBitImage : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTGEMBitImage, "GEM bit image", ".img .ximg", tbSignature);

 private:
  // The pixel shape the header's pixel size in micrometres asks for.
  void ChooseAspect();
  void Unpack();
  std::unique_ptr<TQoBitmap> DecodeChunkyBuffer(TQoChunkyPixel pixel, std::size_t bytesPerPixel);
  std::unique_ptr<TQoBitmap> DecodeColorRuns();

  TQoGEMImageHeader header_;
  std::vector<uint8_t> buffer_;  // the unpacked scan lines, each plane line word-aligned
};
