#include "camera/sim/sim_video_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera/camera_format.h"

namespace lumora::sim {
namespace {

using capture::HRESULT;
using nlohmann::json;
namespace hr = capture::hr;

constexpr int32_t kMaxSide = 16384;
constexpr int64_t kDefaultFrameTime = 333333;  // 30 fps

// Offered when the camera's entry lists no formats.
const json& DefaultFormats() {
  static const json formats = json::parse(R"([
    {"fourcc": "YUYV", "width": 640, "height": 480, "fps": 30},
    {"fourcc": "YUYV", "width": 1280, "height": 720, "fps": 30},
    {"fourcc": "YUYV", "width": 320, "height": 240, "fps": 15}
  ])");
  return formats;
}

struct SimMode {
  capture::VideoMode mode;
  std::string jpegFile;  // MJPG: every frame is this file
};

std::vector<SimMode> ModesOf(const json& camera) {
  const auto listed = camera.find("formats");
  const json& formats = listed != camera.end() && listed->is_array() ? *listed : DefaultFormats();
  std::vector<SimMode> modes;
  for (const json& f : formats) {
    if (!f.is_object()) continue;
    const std::string code = f.value("fourcc", std::string());
    const int64_t w = f.value("width", int64_t{0}), h = f.value("height", int64_t{0});
    if (code.size() != 4 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) continue;
    SimMode m;
    m.mode.PixelFormat = capture::MakeFourCC(code[0], code[1], code[2], code[3]);
    m.mode.Width = static_cast<int32_t>(w);
    m.mode.Height = static_cast<int32_t>(h);
    const double fps = f.value("fps", 0.0);
    m.mode.FrameTime = fps > 0 && fps < 1e6 ? std::llround(1e7 / fps) : 0;
    m.mode.Compressed = m.mode.PixelFormat == capture::kPixelMjpg;
    if (m.mode.Compressed) {
      m.jpegFile = f.value("jpegFile", std::string());
      if (m.jpegFile.empty()) continue;  // nothing to send as its frames
    } else if (m.mode.PixelFormat == capture::kPixelYuyv) {
      m.mode.BytesPerLine = static_cast<uint32_t>((w + 1) / 2 * 4);
      m.mode.SizeImage = m.mode.BytesPerLine * static_cast<uint32_t>(h);
    } else {
      continue;  // the simulation draws YUYV only
    }
    modes.push_back(std::move(m));
  }
  return modes;
}

bool Present(const json& cam) {
  auto it = cam.find("present");
  return it == cam.end() || !it->is_boolean() || it->get<bool>();
}

// Brightness as a share of its range, 0.5 when the camera has none.
double BrightnessLevel(const json& camera) {
  const json* c = nullptr;
  if (auto amp = camera.find("videoProcAmp"); amp != camera.end() && amp->is_object()) {
    if (auto b = amp->find("Brightness"); b != amp->end() && b->is_object()) c = &*b;
  }
  if (!c) return 0.5;
  const double min = c->value("min", 0.0), max = c->value("max", 0.0);
  if (!(max > min)) return 0.5;
  return std::clamp((c->value("value", min) - min) / (max - min), 0.0, 1.0);
}

// Colour bars (white, yellow, cyan, green, magenta, red, blue, black) as Y, U, V.
constexpr uint8_t kBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                 {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

void DrawPattern(std::vector<uint8_t>& out, const capture::VideoMode& m, uint64_t frame,
                 double level) {
  const uint32_t line = m.BytesPerLine;
  out.resize(static_cast<size_t>(line) * static_cast<size_t>(m.Height));
  const int shift = static_cast<int>(frame * 4 % static_cast<uint64_t>(std::max(m.Width, 1)));
  const int offset = static_cast<int>(std::lround((level - 0.5) * 220));
  // One row per bar layout, copied down the frame; a dark band moves down with time.
  std::vector<uint8_t> row(line);
  for (int x = 0; x + 1 < m.Width + 1; x += 2) {
    const int bar = ((x + shift) % m.Width) * 8 / m.Width;
    const int y = std::clamp(kBars[bar][0] + offset, 0, 255);
    uint8_t* p = row.data() + x * 2;
    p[0] = p[2] = static_cast<uint8_t>(y);
    p[1] = kBars[bar][1];
    p[3] = kBars[bar][2];
  }
  const int bandTop = static_cast<int>(frame * 2 % static_cast<uint64_t>(m.Height));
  for (int y = 0; y < m.Height; ++y) {
    uint8_t* dst = out.data() + static_cast<size_t>(y) * line;
    std::copy(row.begin(), row.end(), dst);
    if (y >= bandTop && y < bandTop + m.Height / 16) {
      for (uint32_t i = 0; i < line; i += 2) dst[i] = static_cast<uint8_t>(dst[i] / 2);
    }
  }
}

class SimStream final : public capture::VideoStream {
 public:
  SimStream(std::function<std::shared_ptr<const json>()> readCamera,
            std::shared_ptr<SimPictureState> state)
      : readCamera_(std::move(readCamera)), state_(std::move(state)) {}
  ~SimStream() override { Release(); }

  HRESULT EnumModes(std::vector<capture::VideoMode>& out) override {
    std::vector<SimMode> modes;
    if (HRESULT r = Modes(modes, nullptr); capture::Failed(r)) return r;
    out.clear();
    for (const SimMode& m : modes) {
      capture::VideoMode listed = m.mode;
      listed.BytesPerLine = listed.SizeImage = 0;  // as a device lists them
      out.push_back(listed);
    }
    return hr::kOk;
  }

  HRESULT GetMode(capture::VideoMode& out) override {
    SimMode current;
    if (HRESULT r = Current(current); capture::Failed(r)) return r;
    out = current.mode;
    return hr::kOk;
  }

  HRESULT SetMode(const capture::VideoMode& mode) override {
    std::vector<SimMode> modes;
    bool inUse = false;
    if (HRESULT r = Modes(modes, &inUse); capture::Failed(r)) return r;
    std::lock_guard lock(state_->mutex);
    if (inUse || (state_->claimed && !claimed_)) return hr::kBusy;
    for (size_t i = 0; i < modes.size(); ++i) {
      const capture::VideoMode& m = modes[i].mode;
      if (m.PixelFormat == mode.PixelFormat && m.Width == mode.Width && m.Height == mode.Height &&
          (mode.FrameTime == 0 || m.FrameTime == mode.FrameTime)) {
        state_->modeIndex = static_cast<int>(i);
        return hr::kOk;
      }
    }
    return hr::kInvalidArg;
  }

  HRESULT Prepare() override {
    bool inUse = false;
    std::vector<SimMode> modes;
    if (HRESULT r = Modes(modes, &inUse); capture::Failed(r)) return r;
    if (HRESULT r = Current(current_); capture::Failed(r)) return r;
    std::lock_guard lock(state_->mutex);
    if (claimed_) return hr::kOk;
    // "inUse": another program streams from this camera.
    if (inUse || state_->claimed) return hr::kBusy;
    state_->claimed = claimed_ = true;
    if (!current_.jpegFile.empty()) {
      std::ifstream file(current_.jpegFile, std::ios::binary);
      jpeg_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      if (jpeg_.empty()) {
        state_->claimed = claimed_ = false;
        return hr::kIoDevice;
      }
    }
    return hr::kOk;
  }

  HRESULT Start() override {
    if (!claimed_) return hr::kNotReady;
    streaming_ = true;
    frames_ = 0;
    started_ = next_ = std::chrono::steady_clock::now();
    return hr::kOk;
  }

  HRESULT Stop() override {
    streaming_ = false;
    return hr::kOk;
  }

  void Release() override {
    streaming_ = false;
    std::lock_guard lock(state_->mutex);
    if (claimed_) state_->claimed = claimed_ = false;
  }

  HRESULT NextFrame(int timeoutMs,
                    const std::function<void(const capture::FrameView&)>& take) override {
    const auto until =
        std::min(next_, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    {
      std::unique_lock lock(wakeMutex_);
      if (wakeCv_.wait_until(lock, until, [this] { return interrupted_; })) {
        interrupted_ = false;
        return hr::kFalse;
      }
    }
    if (!streaming_ || std::chrono::steady_clock::now() < next_) return hr::kFalse;
    const std::shared_ptr<const json> camera = readCamera_();
    if (!camera || !Present(*camera)) return hr::kDeviceNotConnected;
    const int64_t frameTime =
        current_.mode.FrameTime > 0 ? current_.mode.FrameTime : kDefaultFrameTime;
    next_ += std::chrono::microseconds(frameTime / 10);
    // A consumer that fell behind does not get a burst of old frames.
    if (next_ < std::chrono::steady_clock::now()) next_ = std::chrono::steady_clock::now();
    capture::FrameView view;
    view.Mode = current_.mode;
    view.SampleTime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (!jpeg_.empty()) {
      view.Data = jpeg_.data();
      view.Size = jpeg_.size();
    } else {
      DrawPattern(frame_, current_.mode, frames_, BrightnessLevel(*camera));
      view.Data = frame_.data();
      view.Size = frame_.size();
    }
    ++frames_;
    take(view);
    return hr::kOk;
  }

  void Interrupt() override {
    std::lock_guard lock(wakeMutex_);
    interrupted_ = true;
    wakeCv_.notify_all();
  }

 private:
  HRESULT Modes(std::vector<SimMode>& out, bool* inUse) {
    const std::shared_ptr<const json> camera = readCamera_();
    if (!camera || !Present(*camera)) return hr::kDeviceNotConnected;
    out = ModesOf(*camera);
    if (inUse) {
      auto it = camera->find("inUse");
      *inUse = it != camera->end() && it->is_boolean() && it->get<bool>();
    }
    return hr::kOk;
  }

  HRESULT Current(SimMode& out) {
    std::vector<SimMode> modes;
    if (HRESULT r = Modes(modes, nullptr); capture::Failed(r)) return r;
    if (modes.empty()) return hr::kInvalidArg;
    std::lock_guard lock(state_->mutex);
    const int index = state_->modeIndex;
    out = modes[index >= 0 && static_cast<size_t>(index) < modes.size() ? index : 0];
    return hr::kOk;
  }

  std::function<std::shared_ptr<const json>()> readCamera_;
  std::shared_ptr<SimPictureState> state_;
  SimMode current_;
  bool claimed_ = false;
  bool streaming_ = false;
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point started_, next_;
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> jpeg_;
  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool interrupted_ = false;
};

}  // namespace

std::shared_ptr<capture::VideoStream> MakeSimStream(
    std::function<std::shared_ptr<const json>()> readCamera,
    std::shared_ptr<SimPictureState> state) {
  return std::make_shared<SimStream>(std::move(readCamera), std::move(state));
}

}  // namespace lumora::sim
