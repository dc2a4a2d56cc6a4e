// Writes the desktop files of `make install` from the format catalogue, so that the MIME
// types and the thumbnailer entry always name what the engines take:
//   orvalon-desktop-files DIR   ->   DIR/orvalon-mime.xml, DIR/orvalon.thumbnailer,
//                                    DIR/orvalon-view.desktop (the desktop viewer's entry)

#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/QoCliCatalogue.h"

namespace fs = std::filesystem;

namespace {

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "orvalon-desktop-files: cannot write " << path.string() << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: orvalon-desktop-files DIR\n";
    return 2;
  }
  const fs::path folder(argv[1]);
  std::error_code error;
  fs::create_directories(folder, error);
  const std::vector<TQoCatalogueRow> rows = QoCatalogue(QoDefaultRegistry());
  const bool written = WriteText(folder / "orvalon-mime.xml", QoDesktopMimeXml(rows)) &&
                       WriteText(folder / "orvalon.thumbnailer", QoDesktopThumbnailer(rows)) &&
                       WriteText(folder / "orvalon-view.desktop", QoDesktopViewerEntry(rows));
  return written ? 0 : 3;
}
