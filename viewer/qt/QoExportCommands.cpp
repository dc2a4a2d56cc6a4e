/*
 * Converts viewer bitmaps to QImage for the clipboard and runs the Save dialog. Pictures above 8
 * bits or without a palette are copied pixel by pixel into 32-bit RGB; paletted ones become 8-bit
 * indexed images with the palette as colour table. QoSystemTypeName asks the MIME database for a
 * type description, which CreateSaveDialog hands to QoSaveFilter to build the dialog's filter.
 */
#include "viewer/qt/QoExportCommands.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QWidget>

#include "engine/QoLoadSource.h"
#include "viewer/QoViewerLogic.h"

QImage QoQImageOfPicture(const TQoBitmap& picture) {
  const int w = picture.Width, h = picture.Height;
  // Deep pictures, and paletted ones lacking a palette, take the RGB path through GetStdRGBPixel.
  if (picture.BitsPerPixel > 8 || !picture.Palette) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const TQoStdRGBColor c = picture.GetStdRGBPixel(x, y);
        row[x] = qRgb(c.R, c.G, c.B);
      }
    }
    return image;
  }
  QImage image(w, h, QImage::Format_Indexed8);
  QVector<QRgb> table;
  // Palettes longer than 256 entries are cut to what Format_Indexed8 can index.
  const int count = std::min(picture.Palette->GetCount(), 256);
  // The opaque alpha is ORed into each palette entry.
  for (int i = 0; i < count; ++i) table.push_back(0xFF000000u | picture.Palette->GetRGBQuad(i));
  // An empty palette still gets one black entry, so index 0 is always valid.
  if (table.isEmpty()) table.push_back(qRgb(0, 0, 0));
  image.setColorTable(table);
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t index = picture.GetPixel(x, y);
      // Indices beyond the table map to 0: index 20 with a 16-entry palette is drawn with colour
      // 0.
      row[x] = static_cast<uchar>(index < static_cast<uint32_t>(table.size()) ? index : 0);
    }
  }
  return image;
}

void QoCopyPictureToClipboard(const TQoBitmap& picture) {
  QGuiApplication::clipboard()->setImage(QoQImageOfPicture(picture));
}

void QoCopyTextToClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QoSystemTypeName(const std::string& extension) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(
      QStringLiteral("x") + QString::fromStdString(extension), QMimeDatabase::MatchExtension);
  // An unknown extension yields the default type, application/octet-stream, which is reported as
  // empty.
  if (!type.isValid() || type.isDefault()) return std::string();
  return type.comment().toStdString();
}

bool CreateSaveDialog(QWidget* owner, const std::string& folder, const std::string& shownName,
                      const std::string& extension, std::string& chosenPath) {
  const TQoSaveFilter filter = QoSaveFilter(QoSystemTypeName(extension), extension);
  // Qt reads the mask from the parentheses of the description.
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromStdString(filter.Description));
  // The leading character, the dot, is dropped: ".png" becomes "png"; an empty extension stays
  // empty.
  dialog.setDefaultSuffix(QString::fromStdString(extension.substr(extension.empty() ? 0 : 1)));
  if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
  dialog.selectFile(QString::fromStdString(QoReplaceExtension(shownName, extension)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // Qt returns forward slashes; they become native separators.
  chosenPath = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
  return true;
}
