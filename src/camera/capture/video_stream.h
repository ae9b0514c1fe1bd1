// The picture of a bound device: its video formats and a stream of frames, as the capture pin
// and the sample grabber of the capture graph offer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "camera/capture/result_codes.h"

namespace lumora::capture {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Pixel formats by the device's own codes.
inline constexpr uint32_t kPixelYuyv = MakeFourCC('Y', 'U', 'Y', 'V');
inline constexpr uint32_t kPixelMjpg = MakeFourCC('M', 'J', 'P', 'G');
inline constexpr uint32_t kPixelJpeg = MakeFourCC('J', 'P', 'E', 'G');
inline constexpr uint32_t kPixelBgr24 = MakeFourCC('B', 'G', 'R', '3');

// One frame size and frame time of one pixel format.
struct VideoMode {
  uint32_t PixelFormat = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // The frame time in 100 ns units; 0 when the device does not tell.
  int64_t FrameTime = 0;
  bool Compressed = false;
  // Bytes per row and per frame of the current format (0 in an enumerated mode: the device
  // says only for the format it is set to).
  uint32_t BytesPerLine = 0;
  uint32_t SizeImage = 0;
};

// A frame as the device delivered it; the bytes belong to the stream and stay valid only for
// the call that hands them over.
struct FrameView {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  double SampleTime = 0;  // seconds since the stream started
  VideoMode Mode;
};

class VideoStream {
 public:
  virtual ~VideoStream() = default;
  // Every mode the device offers, in its own order; modes it describes badly (zero or absurd
  // sizes, zero frame times) are left out.
  virtual HRESULT EnumModes(std::vector<VideoMode>& out) = 0;
  virtual HRESULT GetMode(VideoMode& out) = 0;
  // Sets pixel format and size, then the frame time when it is not 0. kBusy while another
  // program streams from the device.
  virtual HRESULT SetMode(const VideoMode& mode) = 0;
  // Claims the device's frame buffers; kBusy while another program streams from it.
  virtual HRESULT Prepare() = 0;
  virtual HRESULT Start() = 0;
  // Stops the flow of frames; the buffers stay claimed.
  virtual HRESULT Stop() = 0;
  // Gives the buffers back. Never fails.
  virtual void Release() = 0;
  // Waits up to `timeoutMs` for the next frame and hands it to `take`. kOk after a frame,
  // kFalse when the wait ended without one (timeout, Interrupt), a failure code when the
  // stream broke (kDeviceNotConnected once unplugged). Frames shorter than their format are
  // dropped here. Called from one capture thread only.
  virtual HRESULT NextFrame(int timeoutMs, const std::function<void(const FrameView&)>& take) = 0;
  // Ends a wait in NextFrame at once; safe from any thread.
  virtual void Interrupt() = 0;
};

}  // namespace lumora::capture
