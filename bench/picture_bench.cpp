// What the picture costs: YUYV to RGB conversion per frame at 640x480 and 1280x720, MJPG
// decoding (4:2:0 and 4:2:2) up to 1920x1080, and the preview window's share of one core while it
// shows a 30 fps stream of a simulated camera (Qt's offscreen platform). Usage: bench_picture
// [benchmark flags]
#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdio>  // before jpeglib.h, which needs FILE

#include <jpeglib.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>

#include "camera/still_image.h"
#include "desktop/preview/frame_image.h"
#include "desktop/preview/preview_window.h"
#include "desktop/preview/yuyv_to_rgb32.h"
#include "support/sim_fixture.h"

namespace {

using lumora::testing::SimCameras;
using lumora::testing::TempDir;
using nlohmann::json;

// A YUYV frame with some texture, so no conversion path is trivially predictable.
std::vector<uint8_t> YuyvFrame(int w, int h) {
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 2);
  std::mt19937 random(7);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(random());
  return frame;
}

// A camera-like JPEG: colour bars with noise, quality 85; chroma halved across (4:2:2, as
// most webcams send MJPG) or across and down (4:2:0, as Qt's writer makes it).
QByteArray JpegFrame(int w, int h, bool chromaHalvedDown = true) {
  QImage image(w, h, QImage::Format_RGB32);
  std::mt19937 random(7);
  const QRgb bars[] = {qRgb(235, 235, 235), qRgb(235, 235, 16), qRgb(16, 235, 235),
                       qRgb(16, 235, 16),   qRgb(235, 16, 235), qRgb(235, 16, 16),
                       qRgb(16, 16, 235),   qRgb(16, 16, 16)};
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = bars[x * 8 / w];
      const int n = static_cast<int>(random() % 24) - 12;
      line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                     std::clamp(qBlue(c) + n, 0, 255));
    }
  }
  QByteArray jpeg;
  if (chromaHalvedDown) {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  info.comp_info[0].h_samp_factor = 2;
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  std::free(bytes);
  jpeg_destroy_compress(&info);
  return jpeg;
}

// The window's conversion, the still images' tables and libyuv's YUY2ToARGB on the same frame;
// the per-frame ratio to libyuv is the figure that counts.
enum class YuyvPath { Window, Tables, Libyuv };

void BM_YuyvToRgb(benchmark::State& state, YuyvPath path) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::vector<uint8_t> frame = YuyvFrame(w, h);
  QImage image(w, h, QImage::Format_RGB32);
  const size_t stride = static_cast<size_t>(w) * 2;
  for (auto _ : state) {
    switch (path) {
      case YuyvPath::Window:
        lumora::desktop::YuyvToRgb32(frame.data(), stride, w, h, image.bits(),
                                     image.bytesPerLine());
        break;
      case YuyvPath::Tables:
        lumora::camera::ConvertYuyvToBgra(frame.data(), stride, w, h, image.bits(),
                                          image.bytesPerLine());
        break;
      case YuyvPath::Libyuv:
        libyuv::YUY2ToARGB(frame.data(), static_cast<int>(stride), image.bits(),
                           static_cast<int>(image.bytesPerLine()), w, h);
        break;
    }
    benchmark::DoNotOptimize(image.bits());
  }
  if (path == YuyvPath::Window) state.SetLabel(lumora::desktop::YuyvToRgb32Path());
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_YuyvToRgb, window, YuyvPath::Window)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YuyvToRgb, tables, YuyvPath::Tables)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YuyvToRgb, libyuv, YuyvPath::Libyuv)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond);

// The preview's decoding: one converter for the stream, the picture of the frame before
// still held (by the window) while the next is decoded.
void BM_MjpgDecode(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QByteArray jpeg = JpegFrame(w, h, state.range(2) == 420);
  const lumora::capture::VideoMode mode{lumora::capture::kPixelMjpg, w, h, 0, true, 0, 0};
  lumora::desktop::FrameConverter converter;
  QImage shown;
  for (auto _ : state) {
    QImage image = converter.Convert(reinterpret_cast<const uint8_t*>(jpeg.data()),
                                     static_cast<size_t>(jpeg.size()), mode);
    benchmark::DoNotOptimize(image.constBits());
    shown = std::move(image);
  }
  if (shown.isNull()) state.SkipWithError("the frame was not decoded");
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["jpeg_kB"] = static_cast<double>(jpeg.size()) / 1024.0;
}
// Frame sizes and chroma sampling (420 or 422) of the MJPG benchmarks.
void MjpgFrames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "sampling"})->Unit(benchmark::kMillisecond);
  for (const int sampling : {420, 422}) {
    b->Args({640, 480, sampling})->Args({1280, 720, sampling})->Args({1920, 1080, sampling});
  }
}
BENCHMARK(BM_MjpgDecode)->Apply(MjpgFrames);

// libyuv's MJPG decoding to ARGB on the same frame: the floor of the window's decoding.
void BM_MjpgDecodeLibyuv(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QByteArray jpeg = JpegFrame(w, h, state.range(2) == 420);
  QImage image(w, h, QImage::Format_RGB32);
  for (auto _ : state) {
    libyuv::MJPGToARGB(reinterpret_cast<const uint8_t*>(jpeg.data()),
                       static_cast<size_t>(jpeg.size()), image.bits(),
                       static_cast<int>(image.bytesPerLine()), w, h, w, h);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MjpgDecodeLibyuv)->Apply(MjpgFrames);

// Qt's image reader on the same frame: how the preview decoded MJPG before it used libjpeg-turbo
// itself (the colours it matches).
void BM_MjpgDecodeQtReader(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const QByteArray jpeg = JpegFrame(w, h, state.range(2) == 420);
  for (auto _ : state) {
    QImage image = QImage::fromData(jpeg, "JPEG");
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MjpgDecodeQtReader)->Apply(MjpgFrames);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The preview of a 30 fps 1280x720 stream (0: YUYV, 1: MJPG) for 5 s: the process's CPU time
// over the wall time, and the frames the window showed per second.
void BM_PreviewCpuShareAt30Fps(benchmark::State& state) {
  const bool mjpg = state.range(0) == 1;
  TempDir dir;
  const std::string jpegFile = dir.File("frame.jpg");
  {
    const QByteArray jpeg = JpegFrame(1280, 720);
    std::ofstream(jpegFile, std::ios::binary).write(jpeg.data(), jpeg.size());
  }
  json format = {{"fourcc", mjpg ? "MJPG" : "YUYV"}, {"width", 1280}, {"height", 720}, {"fps", 30}};
  if (mjpg) format["jpegFile"] = jpegFile;
  json camera = {{"name", "Bench Cam"}, {"path", "usb-bench"}};
  camera["videoProcAmp"]["Brightness"] = lumora::testing::SimControl(0, 255, 128);
  camera["formats"] = json::array({format});
  json doc;
  doc["cameras"] = json::array({camera});
  SimCameras sim(doc);
  auto cams = sim.Open();
  for (auto _ : state) {
    lumora::desktop::PreviewWindow window;
    window.resize(960, 540);
    window.show();
    window.ShowCamera(cams->OpenPictureCamera(0), "Bench Cam");
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = CpuSeconds();
    const long framesBefore = window.FramesShown();
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    state.counters["cpu_share_%"] = 100.0 * (CpuSeconds() - cpuBefore) / seconds;
    state.counters["frames_shown_per_s"] =
        static_cast<double>(window.FramesShown() - framesBefore) / seconds;
    window.close();
  }
}
BENCHMARK(BM_PreviewCpuShareAt30Fps)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->ArgName("mjpg");

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Which of the window's conversions runs here; libyuv picks its own from the same processor.
  benchmark::AddCustomContext("yuyv_to_rgb32_path", lumora::desktop::YuyvToRgb32Path());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
