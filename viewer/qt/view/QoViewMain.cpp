// orvalon-view FILE...: the viewer window of the Lister plug-in in a window of its own.
// The picture is fitted as in the Lister; N and P show the next and previous picture (of
// the files given, or of the folder when one file is given), Escape closes the window.

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/QoErrors.h"
#include "viewer/qt/WLXFormUnit.h"

namespace {

class TQoViewWindow : public QWidget {
 public:
  TQoViewWindow(std::vector<QString> files, std::size_t first)
      : files_(std::move(files)), index_(first) {
    resize(1000, 720);
  }

  // Shows the file at index or, going in direction (+1 or -1), the nearest one an engine
  // accepts; direction 0 tries the file at index alone.
  // False when there is none that way.
  bool ShowFrom(std::size_t index, int direction) {
    if (direction == 0) return index < files_.size() && Show(index);
    for (std::size_t i = index; i<files_.size(); i = direction> 0 ? i + 1 : i - 1) {
      if (Show(i)) return true;
      if (direction < 0 && i == 0) break;
    }
    return false;
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    QoGuard(this, [&] {
      if (e->key() == Qt::Key_N && index_ + 1 < files_.size()) {
        ShowFrom(index_ + 1, 1);
      } else if (e->key() == Qt::Key_P && index_ > 0) {
        ShowFrom(index_ - 1, -1);
      } else if (e->key() == Qt::Key_Escape) {
        close();
      }
    });
  }

  void resizeEvent(QResizeEvent*) override {
    if (form_) form_->setGeometry(rect());
  }

 private:
  bool Show(std::size_t i) {
    try {
      TQoCandidates candidates = QoOpenFile(files_[i].toStdString(), QoDefaultRegistry(), {});
      if (candidates.Count() == 0) return false;
      if (!form_) {
        form_ = TprWLXForm::Open(this, std::move(candidates));
        form_->setGeometry(rect());
      } else {
        form_->LoadSource(std::move(candidates));
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orvalon-view: %s: %s\n", files_[i].toLocal8Bit().constData(), e.what());
      if (form_) QoShowException(this, e);
      return false;
    }
    index_ = i;
    setWindowTitle(files_[i]);
    return true;
  }

  std::vector<QString> files_;
  std::size_t index_;
  TprWLXForm* form_ = nullptr;
};

// The files of a folder in name order, as a file manager lists them.
std::vector<QString> FolderFiles(const QFileInfo& file) {
  const QDir folder = file.absoluteDir();
  std::vector<QString> files;
  for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Readable)) {
    files.push_back(entry.absoluteFilePath());
  }
  QCollator order;
  order.setNumericMode(true);
  order.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(files.begin(), files.end(),
            [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvalon-view"));
  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
    std::fprintf(arguments.isEmpty() ? stderr : stdout,
                 "usage: orvalon-view FILE...\n"
                 "Shows pictures of old home computers; N and P go to the next and previous\n"
                 "picture (of the files given, or of the folder of a single file), Escape "
                 "closes.\n");
    return arguments.isEmpty() ? 2 : 0;
  }
  std::vector<QString> files;
  std::size_t first = 0;
  if (arguments.size() == 1) {
    const QFileInfo file(arguments.first());
    if (!file.isFile()) {
      std::fprintf(stderr, "orvalon-view: %s: cannot read the file\n",
                   arguments.first().toLocal8Bit().constData());
      return 3;
    }
    files = FolderFiles(file);
    const auto it = std::find(files.begin(), files.end(), file.absoluteFilePath());
    if (it == files.end()) files.insert(files.begin(), file.absoluteFilePath());
    first = static_cast<std::size_t>(
        std::find(files.begin(), files.end(), file.absoluteFilePath()) - files.begin());
  } else {
    for (const QString& argument : arguments)
      files.push_back(QFileInfo(argument).absoluteFilePath());
  }
  TQoViewWindow window(files, first);
  // The given file itself must be a picture; with several files, the first that is.
  const bool shown = arguments.size() == 1 ? window.ShowFrom(first, 0) : window.ShowFrom(0, 1);
  if (!shown) {
    std::fprintf(stderr, "orvalon-view: %s: no engine accepts the file\n",
                 arguments.first().toLocal8Bit().constData());
    return 1;
  }
  window.show();
  return QApplication::exec();
}
