// The viewer window as a user waits for it, on Qt's offscreen platform: from the load of a
// file to the first paint that shows its picture (the nearest-neighbour stretch; the
// resampled copy follows from a background thread), and from one picture to the next in
// the same window, as N and P do in the Lister.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "cli/demo/QoDemoPictureSet.h"
#include "support/QoSamples.h"
#include "viewer/qt/WLXFormUnit.h"

namespace fs = std::filesystem;

namespace {

std::string Written(const std::string& name) {
  const fs::path path = fs::temp_directory_path() / ("orvalon-bench-" + name);
  for (const TQoDemoPicture& picture : QoDemoPictures()) {
    if (picture.Name != name) continue;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.Data.data()),
               static_cast<std::streamsize>(picture.Data.size()));
  }
  return path.string();
}

// The largest sample picture an engine shows (by its pixels), when the samples are there.
std::string LargestSample() {
  const std::string folder = QoSamplesFolder();
  if (folder.empty()) return std::string();
  std::string best;
  int64_t bestArea = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.file_size() >= 4194304) continue;
    TQoLoadSourceEx source(entry.path().string());
    if (!source.Engines || source.Engines->Count() == 0) continue;
    const TQoSourceEngine& engine = *source.Engines->GetEngine(0);
    const int64_t area = int64_t{engine.Width} * engine.Height;
    if (area > bestArea) {
      bestArea = area;
      best = entry.path().string();
    }
  }
  return best;
}

QWidget& Lister() {
  static QWidget* lister = [] {
    auto* widget = new QWidget;
    widget->resize(1000, 700);
    widget->show();
    return widget;
  }();
  return *lister;
}

void LoadToFirstPaint(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("no such picture");
    return;
  }
  for (auto _ : state) {
    TprWLXForm* form = TprWLXForm::Open(&Lister(), std::make_unique<TQoLoadSourceEx>(path));
    form->setGeometry(Lister().rect());
    // The view painted as the screen would have it painted.
    benchmark::DoNotOptimize(form->ImageView().grab());
    if (form->ImageView().PicturePaints() == 0) {
      delete form;
      state.SkipWithError("no picture painted");
      break;
    }
    state.PauseTiming();
    delete form;
    state.ResumeTiming();
  }
}

void NextPicture(benchmark::State& state, const std::string& first, const std::string& second) {
  TprWLXForm* form = TprWLXForm::Open(&Lister(), std::make_unique<TQoLoadSourceEx>(first));
  form->setGeometry(Lister().rect());
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    form->LoadSource(std::make_unique<TQoLoadSourceEx>(odd ? second : first));
    benchmark::DoNotOptimize(form->ImageView().grab());
  }
  delete form;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string pi1 = Written("blocks.pi1"), koala = Written("blocks.koa");
  const std::string largest = LargestSample();
  benchmark::RegisterBenchmark("viewer/load-to-paint/320x200-pi1", LoadToFirstPaint, pi1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("viewer/load-to-paint/largest-sample", LoadToFirstPaint, largest)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("viewer/next-picture/320x200", NextPicture, pi1, koala)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (!largest.empty()) std::printf("largest sample: %s\n", largest.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
