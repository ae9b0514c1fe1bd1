#include "camera/v4l2/v4l2_stream.h"

#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>
#include <vector>

#include "camera/still_image.h"
#include "camera/v4l2/v4l2_errors.h"

namespace lumora::v4l2 {
namespace {

using capture::HRESULT;
namespace hr = capture::hr;

// Bounds on what a driver may list, so a driver that never says "no more" cannot hold us.
constexpr uint32_t kMaxFormats = 64;
constexpr uint32_t kMaxSizes = 256;
constexpr uint32_t kMaxIntervals = 64;
// Larger than any sensor; a driver reporting more describes nothing real.
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kBufferCount = 4;

bool SaneSize(uint32_t w, uint32_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// A frame interval in 100 ns units; 0 for an interval with a zero part.
int64_t FrameTimeOf(const v4l2_fract& f) {
  if (f.numerator == 0 || f.denominator == 0) return 0;
  return static_cast<int64_t>((10000000ull * f.numerator + f.denominator / 2) / f.denominator);
}

class V4l2Stream final : public capture::VideoStream {
 public:
  explicit V4l2Stream(std::shared_ptr<V4l2Device> device)
      : device_(std::move(device)),
        io_(device_->Io()),
        fd_(device_->Descriptor()),
        wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~V4l2Stream() override {
    Release();
    if (wake_ >= 0) ::close(wake_);
  }
  V4l2Stream(const V4l2Stream&) = delete;
  V4l2Stream& operator=(const V4l2Stream&) = delete;

  HRESULT EnumModes(std::vector<capture::VideoMode>& out) override {
    out.clear();
    for (uint32_t i = 0; i < kMaxFormats; ++i) {
      v4l2_fmtdesc desc{};
      desc.index = i;
      desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      const int r = io_.Ioctl(fd_, VIDIOC_ENUM_FMT, &desc);
      if (r == -EINVAL) break;  // past the last format
      if (r == -ENODEV) return ResultFromErrno(r);
      if (r != 0) continue;  // a hole: the next index may still answer
      AddSizes(desc, out);
    }
    return hr::kOk;
  }

  HRESULT GetMode(capture::VideoMode& out) override {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int r = io_.Ioctl(fd_, VIDIOC_G_FMT, &fmt); r != 0) return ResultFromErrno(r);
    if (fmt.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return hr::kInvalidArg;
    out = capture::VideoMode{};
    out.PixelFormat = fmt.fmt.pix.pixelformat;
    out.Width = static_cast<int32_t>(std::min<uint32_t>(fmt.fmt.pix.width, kMaxSide + 1));
    out.Height = static_cast<int32_t>(std::min<uint32_t>(fmt.fmt.pix.height, kMaxSide + 1));
    if (!SaneSize(fmt.fmt.pix.width, fmt.fmt.pix.height)) out.Width = out.Height = 0;
    out.BytesPerLine = fmt.fmt.pix.bytesperline;
    out.SizeImage = fmt.fmt.pix.sizeimage;
    out.Compressed = IsCompressed(out.PixelFormat);
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_.Ioctl(fd_, VIDIOC_G_PARM, &parm) == 0 &&
        (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME))
      out.FrameTime = FrameTimeOf(parm.parm.capture.timeperframe);
    return hr::kOk;
  }

  HRESULT SetMode(const capture::VideoMode& mode) override {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.pixelformat = mode.PixelFormat;
    fmt.fmt.pix.width = static_cast<uint32_t>(mode.Width);
    fmt.fmt.pix.height = static_cast<uint32_t>(mode.Height);
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (int r = io_.Ioctl(fd_, VIDIOC_S_FMT, &fmt); r != 0) return ResultFromErrno(r);
    if (mode.FrameTime <= 0) return hr::kOk;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_.Ioctl(fd_, VIDIOC_G_PARM, &parm) != 0 ||
        !(parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME))
      return hr::kOk;  // the driver has one frame rate per size
    parm.parm.capture.timeperframe = IntervalOf(mode);
    return ResultFromErrno(io_.Ioctl(fd_, VIDIOC_S_PARM, &parm));
  }

  HRESULT Prepare() override {
    Release();
    if (HRESULT r = GetMode(mode_); capture::Failed(r)) return r;
    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (int r = io_.Ioctl(fd_, VIDIOC_REQBUFS, &req); r != 0) return ResultFromErrno(r);
    claimed_ = true;
    if (req.count == 0) {
      Release();
      return hr::kFail;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.index = i;
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      int r = io_.Ioctl(fd_, VIDIOC_QUERYBUF, &buf);
      void* address = r == 0 && buf.length > 0 ? io_.Mmap(fd_, buf.length, buf.m.offset) : nullptr;
      if (!address) {
        Release();
        return r != 0 ? ResultFromErrno(r) : hr::kFail;
      }
      buffers_.push_back({static_cast<uint8_t*>(address), buf.length});
    }
    return hr::kOk;
  }

  HRESULT Start() override {
    if (buffers_.empty()) return hr::kNotReady;
    for (uint32_t i = 0; i < buffers_.size(); ++i) {
      if (int r = Queue(i); r != 0 && r != -EINVAL) return ResultFromErrno(r);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int r = io_.Ioctl(fd_, VIDIOC_STREAMON, &type); r != 0) return ResultFromErrno(r);
    streaming_ = true;
    firstTimestamp_ = -1;
    return hr::kOk;
  }

  HRESULT Stop() override {
    if (!streaming_) return hr::kOk;
    streaming_ = false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return ResultFromErrno(io_.Ioctl(fd_, VIDIOC_STREAMOFF, &type));
  }

  void Release() override {
    Stop();
    for (const Buffer& b : buffers_) io_.Munmap(b.address, b.length);
    buffers_.clear();
    if (claimed_) {
      v4l2_requestbuffers req{};
      req.count = 0;
      req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      req.memory = V4L2_MEMORY_MMAP;
      io_.Ioctl(fd_, VIDIOC_REQBUFS, &req);
      claimed_ = false;
    }
  }

  HRESULT NextFrame(int timeoutMs,
                    const std::function<void(const capture::FrameView&)>& take) override {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = io_.Poll(fds, 2, timeoutMs);
    if (ready < 0) return ResultFromErrno(ready);
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      (void)!::read(wake_, &count, sizeof count);
      return hr::kFalse;
    }
    if (ready == 0 || !(fds[0].revents & (POLLIN | POLLERR | POLLHUP))) return hr::kFalse;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    const int r = io_.Ioctl(fd_, VIDIOC_DQBUF, &buf);
    if (r == -EAGAIN) return hr::kFalse;
    if (r != 0) return ResultFromErrno(r);
    if (buf.index >= buffers_.size()) return hr::kFalse;  // not one of ours: nothing to read
    const Buffer& b = buffers_[buf.index];
    HRESULT result = hr::kFalse;
    if (!(buf.flags & V4L2_BUF_FLAG_ERROR)) {
      capture::FrameView view;
      view.Data = b.address;
      view.Size = std::min<size_t>(buf.bytesused, b.length);
      view.Mode = mode_;
      const double stamp = static_cast<double>(buf.timestamp.tv_sec) + buf.timestamp.tv_usec / 1e6;
      if (firstTimestamp_ < 0) firstTimestamp_ = stamp;
      view.SampleTime = stamp - firstTimestamp_;
      // A short frame is dropped: its missing rows were never written.
      if (camera::FrameComplete(view)) {
        take(view);
        result = hr::kOk;
      }
    }
    if (int q = Queue(buf.index); q != 0) return ResultFromErrno(q);
    return result;
  }

  void Interrupt() override {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }

 private:
  struct Buffer {
    uint8_t* address;
    size_t length;
  };

  int Queue(uint32_t index) {
    v4l2_buffer buf{};
    buf.index = index;
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    return io_.Ioctl(fd_, VIDIOC_QBUF, &buf);
  }

  // The driver's own fraction for a frame time it listed (1/30 rather than 333333/10000000),
  // else the frame time as a fraction of seconds.
  v4l2_fract IntervalOf(const capture::VideoMode& mode) {
    for (uint32_t i = 0; i < kMaxIntervals; ++i) {
      v4l2_frmivalenum fi{};
      fi.index = i;
      fi.pixel_format = mode.PixelFormat;
      fi.width = static_cast<uint32_t>(mode.Width);
      fi.height = static_cast<uint32_t>(mode.Height);
      const int r = io_.Ioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &fi);
      if (r == -EINVAL || r == -ENOTTY || r == -ENODEV) break;
      if (r == 0 && fi.type == V4L2_FRMIVAL_TYPE_DISCRETE &&
          FrameTimeOf(fi.discrete) == mode.FrameTime)
        return fi.discrete;
      if (r == 0 && fi.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    const uint64_t time = static_cast<uint64_t>(mode.FrameTime);
    const uint64_t divisor = std::gcd<uint64_t>(time, 10000000);
    return {static_cast<uint32_t>(std::min<uint64_t>(time / divisor, UINT32_MAX)),
            static_cast<uint32_t>(10000000 / divisor)};
  }

  bool IsCompressed(uint32_t pixelFormat) {
    for (uint32_t i = 0; i < kMaxFormats; ++i) {
      v4l2_fmtdesc desc{};
      desc.index = i;
      desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      const int r = io_.Ioctl(fd_, VIDIOC_ENUM_FMT, &desc);
      if (r == -EINVAL || r == -ENODEV) break;
      if (r == 0 && desc.pixelformat == pixelFormat)
        return (desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0;
    }
    return pixelFormat == capture::kPixelMjpg || pixelFormat == capture::kPixelJpeg;
  }

  void AddSizes(const v4l2_fmtdesc& desc, std::vector<capture::VideoMode>& out) {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (uint32_t i = 0; i < kMaxSizes; ++i) {
      v4l2_frmsizeenum fs{};
      fs.index = i;
      fs.pixel_format = desc.pixelformat;
      const int r = io_.Ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &fs);
      if (r == -EINVAL || r == -ENOTTY || r == -ENODEV) break;
      if (r != 0) continue;
      if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        sizes.emplace_back(fs.discrete.width, fs.discrete.height);
        continue;
      }
      // A range: its two ends stand for it.
      sizes.emplace_back(fs.stepwise.min_width, fs.stepwise.min_height);
      sizes.emplace_back(fs.stepwise.max_width, fs.stepwise.max_height);
      break;
    }
    capture::VideoMode mode;
    mode.PixelFormat = desc.pixelformat;
    mode.Compressed = (desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0;
    for (size_t s = 0; s < sizes.size(); ++s) {
      const auto [w, h] = sizes[s];
      if (!SaneSize(w, h)) continue;
      if (s > 0 && sizes[s - 1] == sizes[s]) continue;
      mode.Width = static_cast<int32_t>(w);
      mode.Height = static_cast<int32_t>(h);
      const size_t before = out.size();
      for (const int64_t time : FrameTimes(desc.pixelformat, w, h)) {
        mode.FrameTime = time;
        out.push_back(mode);
      }
      if (out.size() == before) {
        mode.FrameTime = 0;  // the driver does not tell its frame rates
        out.push_back(mode);
      }
    }
  }

  std::vector<int64_t> FrameTimes(uint32_t pixelFormat, uint32_t w, uint32_t h) {
    std::vector<int64_t> times;
    for (uint32_t i = 0; i < kMaxIntervals; ++i) {
      v4l2_frmivalenum fi{};
      fi.index = i;
      fi.pixel_format = pixelFormat;
      fi.width = w;
      fi.height = h;
      const int r = io_.Ioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &fi);
      if (r == -EINVAL || r == -ENOTTY || r == -ENODEV) break;
      if (r != 0) continue;
      if (fi.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
        if (const int64_t t = FrameTimeOf(fi.discrete); t > 0) times.push_back(t);
        continue;
      }
      for (const v4l2_fract& end : {fi.stepwise.min, fi.stepwise.max}) {
        const int64_t t = FrameTimeOf(end);
        if (t > 0 && (times.empty() || times.back() != t)) times.push_back(t);
      }
      break;
    }
    return times;
  }

  std::shared_ptr<V4l2Device> device_;
  V4l2Io& io_;
  int fd_;
  int wake_;
  capture::VideoMode mode_;
  std::vector<Buffer> buffers_;
  bool claimed_ = false;
  bool streaming_ = false;
  double firstTimestamp_ = -1;
};

}  // namespace

std::shared_ptr<capture::VideoStream> MakeV4l2Stream(std::shared_ptr<V4l2Device> device) {
  return std::make_shared<V4l2Stream>(std::move(device));
}

}  // namespace lumora::v4l2
