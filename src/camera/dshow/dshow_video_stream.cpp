#include "camera/dshow/dshow_video_stream.h"

#include <control.h>
#include <qedit.h>
#include <uuids.h>

#include <vfwmsgs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "camera/dshow/com_apartment.h"
#include "camera/dshow/dshow_capture_pin.h"
#include "camera/dshow/dshow_media_type.h"
#include "camera/still_image.h"

namespace lumora::dshow {
namespace {

using capture::HRESULT;
namespace hr = capture::hr;

// Bounds on what a driver may list or deliver, so a broken one cannot hold or flood us.
constexpr int kMaxCapabilities = 512;
constexpr long kMaxSampleBytes = 256L << 20;

// The newest sample from DirectShow's streaming thread, waiting for the capture thread.
struct FrameSlot {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<uint8_t> bytes;
  double time = 0;
  bool fresh = false;
  bool interrupted = false;
};

// The grabber's callback: copies each buffer into the slot. Its references are its own: the
// grabber may hold it a little longer than the stream.
class GrabberCallback final : public ISampleGrabberCB {
 public:
  explicit GrabberCallback(std::shared_ptr<FrameSlot> slot) : slot_(std::move(slot)) {}

  ::HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISampleGrabberCB)) {
      *out = static_cast<ISampleGrabberCB*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  ::HRESULT STDMETHODCALLTYPE SampleCB(double, IMediaSample*) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE BufferCB(double time, BYTE* buffer, long length) override {
    if (!buffer || length <= 0 || length > kMaxSampleBytes) return S_OK;
    {
      std::lock_guard lock(slot_->mutex);
      slot_->bytes.assign(buffer, buffer + length);
      slot_->time = time;
      slot_->fresh = true;
    }
    slot_->arrived.notify_all();
    return S_OK;
  }

 private:
  ~GrabberCallback() = default;
  std::shared_ptr<FrameSlot> slot_;
  std::atomic<ULONG> refs_{1};
};

// The frame times one capability offers: its own and the ends of its range, fastest first.
std::vector<int64_t> FrameTimesOf(const AM_MEDIA_TYPE& type, const VIDEO_STREAM_CONFIG_CAPS& caps) {
  std::vector<int64_t> times;
  for (const int64_t t :
       {caps.MinFrameInterval, *VideoHeaderOf(type).frameTime, caps.MaxFrameInterval})
    if (t > 0) times.push_back(t);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (times.empty()) times.push_back(0);  // the driver does not tell its frame rates
  return times;
}

class DshowVideoStream final : public capture::VideoStream {
 public:
  DshowVideoStream(ComPtr<IBaseFilter> filter, ComPtr<IPin> pin, ComFactory& factory)
      : filter_(std::move(filter)),
        pin_(std::move(pin)),
        factory_(factory),
        slot_(std::make_shared<FrameSlot>()) {}
  ~DshowVideoStream() override { Release(); }
  DshowVideoStream(const DshowVideoStream&) = delete;
  DshowVideoStream& operator=(const DshowVideoStream&) = delete;

  HRESULT EnumModes(std::vector<capture::VideoMode>& out) override {
    out.clear();
    return ForEachCapability([&](const AM_MEDIA_TYPE& type, const VIDEO_STREAM_CONFIG_CAPS& caps,
                                 const capture::VideoMode& mode) {
      for (const int64_t time : FrameTimesOf(type, caps)) {
        capture::VideoMode timed = mode;
        timed.FrameTime = time;
        timed.SizeImage = 0;
        timed.BytesPerLine = 0;
        const bool listed = std::any_of(out.begin(), out.end(), [&](const capture::VideoMode& m) {
          return m.PixelFormat == timed.PixelFormat && m.Width == timed.Width &&
                 m.Height == timed.Height && m.FrameTime == timed.FrameTime;
        });
        if (!listed) out.push_back(timed);
      }
      return false;
    });
  }

  HRESULT GetMode(capture::VideoMode& out) override {
    ComPtr<IAMStreamConfig> config;
    if (HRESULT r = StreamConfig(config); FAILED(r)) return r;
    OwnedMediaType type;
    if (HRESULT r = config->GetFormat(type.Put()); FAILED(r)) return r;
    if (!type || !VideoHeaderOf(*type) || !PixelFormatOfSubtype(type->subtype))
      return hr::kInvalidArg;
    const std::optional<capture::VideoMode> mode = ModeOfMediaType(*type);
    if (!mode) {
      // An absurd size: the caller's size check reports it.
      out = capture::VideoMode{};
      out.PixelFormat = *PixelFormatOfSubtype(type->subtype);
      return hr::kOk;
    }
    out = *mode;
    subtype_ = type->subtype;
    formatType_ = type->formattype;
    bottomUp_ =
        mode->PixelFormat == capture::kPixelBgr24 && VideoHeaderOf(*type).bitmap->biHeight > 0;
    return hr::kOk;
  }

  HRESULT SetMode(const capture::VideoMode& wanted) override {
    ComPtr<IAMStreamConfig> config;
    if (HRESULT r = StreamConfig(config); FAILED(r)) return r;
    HRESULT result = hr::kInvalidArg;  // no capability has that format
    const HRESULT listed =
        ForEachCapability([&](AM_MEDIA_TYPE& type, const VIDEO_STREAM_CONFIG_CAPS& caps,
                              const capture::VideoMode& mode) {
          if (mode.PixelFormat != wanted.PixelFormat || mode.Width != wanted.Width ||
              mode.Height != wanted.Height)
            return false;
          const std::vector<int64_t> times = FrameTimesOf(type, caps);
          if (wanted.FrameTime > 0 &&
              (wanted.FrameTime < times.front() || wanted.FrameTime > times.back()))
            return false;
          // The type is a copy the pin made for us, ours to change before handing it back.
          if (wanted.FrameTime > 0) *VideoHeaderOf(type).frameTime = wanted.FrameTime;
          result = config->SetFormat(&type);
          return true;
        });
    return FAILED(listed) ? listed : result;
  }

  HRESULT Prepare() override {
    Release();
    const HRESULT built = BuildGraph();
    if (FAILED(built)) Release();
    return built;
  }

  HRESULT Start() override {
    if (!control_) return hr::kNotReady;
    {
      std::lock_guard lock(slot_->mutex);
      slot_->fresh = false;  // nothing from an earlier run
    }
    firstTime_ = -1;
    const HRESULT r = control_->Run();
    return FAILED(r) ? r : hr::kOk;
  }

  HRESULT Stop() override {
    if (!control_) return hr::kOk;
    const HRESULT r = control_->Stop();
    return FAILED(r) ? r : hr::kOk;
  }

  void Release() override {
    // The callback goes first, so no sample arrives while the graph comes down.
    if (grabber_) grabber_->SetCallback(nullptr, 1);
    if (control_) control_->Stop();
    if (graph_)
      for (const ComPtr<IBaseFilter>& f : inGraph_) graph_->RemoveFilter(f.Get());
    inGraph_.clear();
    control_.Reset();
    grabber_.Reset();
    grabberFilter_.Reset();
    renderer_.Reset();
    graph_.Reset();
  }

  HRESULT NextFrame(int timeoutMs,
                    const std::function<void(const capture::FrameView&)>& take) override {
    double time = 0;
    {
      std::unique_lock lock(slot_->mutex);
      const auto ready = [&] { return slot_->fresh || slot_->interrupted; };
      if (timeoutMs < 0)
        slot_->arrived.wait(lock, ready);
      else if (!slot_->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return hr::kFalse;
      if (slot_->interrupted) {
        slot_->interrupted = false;
        return hr::kFalse;
      }
      slot_->fresh = false;
      frame_.swap(slot_->bytes);
      time = slot_->time;
    }
    capture::FrameView view;
    view.Mode = mode_;
    view.Data = frame_.data();
    view.Size = frame_.size();
    if (firstTime_ < 0) firstTime_ = time;
    view.SampleTime = time - firstTime_;
    // A short frame is dropped: its missing rows were never written.
    if (!camera::FrameComplete(view)) return hr::kFalse;
    if (bottomUp_) {
      // Bitmap RGB arrives bottom row first; the capture layer's frames are top row first.
      const size_t line = mode_.BytesPerLine;
      const size_t rows = static_cast<size_t>(mode_.Height);
      flipped_.resize(line * rows);
      for (size_t y = 0; y < rows; ++y)
        std::memcpy(flipped_.data() + y * line, frame_.data() + (rows - 1 - y) * line, line);
      view.Data = flipped_.data();
      view.Size = flipped_.size();
    }
    take(view);
    return hr::kOk;
  }

  void Interrupt() override {
    {
      std::lock_guard lock(slot_->mutex);
      slot_->interrupted = true;
    }
    slot_->arrived.notify_all();
  }

 private:
  HRESULT StreamConfig(ComPtr<IAMStreamConfig>& config) {
    const HRESULT r = pin_.As(IID_IAMStreamConfig, config);
    return FAILED(r) || !config ? (FAILED(r) ? r : hr::kNoInterface) : hr::kOk;
  }

  // Calls `visit` for each capability that is a video format we can name, until it answers
  // true. A capability the driver describes badly is left out; a device gone is an error.
  template <typename Visit>
  HRESULT ForEachCapability(Visit visit) {
    ComPtr<IAMStreamConfig> config;
    if (HRESULT r = StreamConfig(config); FAILED(r)) return r;
    int count = 0, size = 0;
    if (HRESULT r = config->GetNumberOfCapabilities(&count, &size); FAILED(r)) return r;
    if (size < static_cast<int>(sizeof(VIDEO_STREAM_CONFIG_CAPS))) return hr::kOk;  // not video
    std::vector<BYTE> capsBuffer(static_cast<size_t>(size));
    for (int i = 0; i < std::min(count, kMaxCapabilities); ++i) {
      OwnedMediaType type;
      const HRESULT r = config->GetStreamCaps(i, type.Put(), capsBuffer.data());
      if (r == hr::kDeviceNotConnected) return r;
      if (FAILED(r) || !type) continue;
      const std::optional<capture::VideoMode> mode = ModeOfMediaType(*type);
      if (!mode) continue;
      VIDEO_STREAM_CONFIG_CAPS caps;
      std::memcpy(&caps, capsBuffer.data(), sizeof caps);
      if (visit(*type.Get(), caps, *mode)) break;
    }
    return hr::kOk;
  }

  HRESULT AddToGraph(const ComPtr<IBaseFilter>& f, const wchar_t* name) {
    const HRESULT r = graph_->AddFilter(f.Get(), name);
    if (SUCCEEDED(r)) inGraph_.push_back(f);
    return r;
  }

  HRESULT BuildGraph() {
    // The graph may be built on another thread than the one that listed the cameras.
    if (!EnsureComOnThisThread()) return CO_E_NOTINITIALIZED;
    if (HRESULT r = GetMode(mode_); FAILED(r)) return r;
    if (mode_.Width <= 0 || mode_.Height <= 0) return hr::kInvalidArg;
    if (HRESULT r = factory_.CreateFilterGraph(graph_.Put()); FAILED(r) || !graph_)
      return FAILED(r) ? r : hr::kNoInterface;
    if (HRESULT r = graph_.As(IID_IMediaControl, control_); FAILED(r) || !control_)
      return FAILED(r) ? r : hr::kNoInterface;
    if (HRESULT r = factory_.CreateSampleGrabber(grabberFilter_.Put());
        FAILED(r) || !grabberFilter_)
      return FAILED(r) ? r : hr::kNoInterface;
    if (HRESULT r = grabberFilter_.As(IID_ISampleGrabber, grabber_); FAILED(r) || !grabber_)
      return FAILED(r) ? r : hr::kNoInterface;
    if (HRESULT r = factory_.CreateNullRenderer(renderer_.Put()); FAILED(r) || !renderer_)
      return FAILED(r) ? r : hr::kNoInterface;

    // The grabber takes the camera's own format, header kind and all, so nothing converts
    // between them.
    AM_MEDIA_TYPE wanted{};
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = subtype_;
    wanted.formattype = formatType_;
    if (HRESULT r = grabber_->SetMediaType(&wanted); FAILED(r)) return r;
    if (HRESULT r = grabber_->SetBufferSamples(FALSE); FAILED(r)) return r;
    if (HRESULT r = grabber_->SetOneShot(FALSE); FAILED(r)) return r;
    ISampleGrabberCB* callback = new GrabberCallback(slot_);
    const HRESULT installed = grabber_->SetCallback(callback, 1);  // BufferCB
    callback->Release();  // the grabber holds its own reference
    if (FAILED(installed)) return installed;

    if (HRESULT r = AddToGraph(filter_, L"Video capture"); FAILED(r)) return r;
    if (HRESULT r = AddToGraph(grabberFilter_, L"Sample grabber"); FAILED(r)) return r;
    if (HRESULT r = AddToGraph(renderer_, L"Null renderer"); FAILED(r)) return r;
    const ComPtr<IPin> grabberIn = FirstPin(grabberFilter_.Get(), PINDIR_INPUT);
    const ComPtr<IPin> grabberOut = FirstPin(grabberFilter_.Get(), PINDIR_OUTPUT);
    const ComPtr<IPin> rendererIn = FirstPin(renderer_.Get(), PINDIR_INPUT);
    if (!grabberIn || !grabberOut || !rendererIn) return VFW_E_NOT_FOUND;
    if (HRESULT r = graph_->Connect(pin_.Get(), grabberIn.Get()); FAILED(r)) return r;
    if (HRESULT r = graph_->Connect(grabberOut.Get(), rendererIn.Get()); FAILED(r)) return r;
    return hr::kOk;
  }

  ComPtr<IBaseFilter> filter_;
  ComPtr<IPin> pin_;
  ComFactory& factory_;
  std::shared_ptr<FrameSlot> slot_;

  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IBaseFilter> grabberFilter_;
  ComPtr<ISampleGrabber> grabber_;
  ComPtr<IBaseFilter> renderer_;
  std::vector<ComPtr<IBaseFilter>> inGraph_;

  capture::VideoMode mode_;
  GUID subtype_ = GUID_NULL;
  GUID formatType_ = FORMAT_VideoInfo;
  bool bottomUp_ = false;
  std::vector<uint8_t> frame_, flipped_;
  double firstTime_ = -1;
};

}  // namespace

std::shared_ptr<capture::VideoStream> MakeDshowVideoStream(ComPtr<IBaseFilter> filter,
                                                           ComPtr<IPin> capturePin,
                                                           ComFactory& factory) {
  return std::make_shared<DshowVideoStream>(std::move(filter), std::move(capturePin), factory);
}

}  // namespace lumora::dshow
