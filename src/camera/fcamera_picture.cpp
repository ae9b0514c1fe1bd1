// TFCamera's picture: formats, the capture and its thread, and still images.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <ostream>

#include "camera/fcamera.h"
#include "camera/still_image.h"
#include "platform/system_names.h"

namespace lumora::camera {

using capture::HRESULT;
namespace hr = capture::hr;

namespace {

// How long the capture thread waits for a frame before it looks at its stop flag again.
constexpr int kFrameWaitMs = 250;

// The in-use message for a busy device, else the driver's failure.
void CheckStreamResult(HRESULT result) {
  // The busy code gets its own message before the general check can turn it into a plain driver
  // error.
  if (result == hr::kBusy) throw EFCameraError(kCameraInUseMessage);
  CheckDirectShowResult(result);
}

}  // namespace

// While a capture is built, this returns the FStream it holds; otherwise it queries the filter
// anew, so formats can be read and set before activation. It throws rather than return null.
std::shared_ptr<capture::VideoStream> TFCamera::CheckVideoStream() {
  CheckDeviceSelected();
  std::shared_ptr<capture::VideoStream> stream =
      FStream ? FStream : CaptureFilter()->QueryVideoStream();
  CheckInterface(stream != nullptr, "Capture IPin");
  return stream;
}

TFCameraFormats TFCamera::SupportedFormats() {
  const auto stream = CheckVideoStream();
  std::vector<capture::VideoMode> modes;
  CheckDirectShowResult(stream->EnumModes(modes));
  TFCameraFormats formats;
  formats.reserve(modes.size());
  for (const capture::VideoMode& mode : modes) formats.push_back(FormatOfMode(mode));
  return formats;
}

// A mode can be read successfully and still be unusable, so a zero or negative width or height is
// rejected before conversion.
TFCameraFormat TFCamera::Format() {
  const auto stream = CheckVideoStream();
  capture::VideoMode mode;
  const HRESULT result = stream->GetMode(mode);
  if (result == hr::kInvalidArg) throw EFCameraError("Incorrect format type");
  CheckDirectShowResult(result);
  if (mode.Width <= 0 || mode.Height <= 0) throw EFCameraError("Incorrect format size");
  return FormatOfMode(mode);
}

// The caller's format serves only as a search key. The stream is given the driver's own mode
// entry, and the first match wins. A format that differs in a single compared field, such as the
// frame time, ends in "Format not found".
void TFCamera::SetFormat(const TFCameraFormat& format) {
  CheckInactive();
  const auto stream = CheckVideoStream();
  std::vector<capture::VideoMode> modes;
  CheckDirectShowResult(stream->EnumModes(modes));
  for (const capture::VideoMode& mode : modes) {
    const TFCameraFormat offered = FormatOfMode(mode);
    // The compression too: an MJPG and a 24-bit RGB format can share size, time and bit count.
    if (offered.Width == format.Width && offered.Height == format.Height &&
        offered.AvgTimePerFrame == format.AvgTimePerFrame &&
        offered.BitsPerPixel == format.BitsPerPixel && offered.Compression == format.Compression) {
      CheckStreamResult(stream->SetMode(mode));
      return;
    }
  }
  throw EFCameraError("Format not found");
}

void TFCamera::CheckActive() const {
  if (!Active()) throw EFCameraError("Cannot perform this operation on inactive camera component");
}

// Activating only builds the capture and leaves it in CsStopped; frames flow after Run. Setting
// the current value again does nothing.
void TFCamera::SetActive(bool active) {
  if (active == FActive) return;
  if (active) {
    BuildCapture();
    return;
  }
  // Releasing from a frame handler would make the capture thread wait for itself, so this is
  // refused before anything is torn down.
  if (FCaptureThread.joinable() && FCaptureThread.get_id() == std::this_thread::get_id())
    throw EFCameraError("The capture cannot be released from its own frame callback");
  ReleaseGraph();
}

// Either everything here succeeds or ReleaseGraph undoes it and the error goes on to the caller.
// FActive is set near the end, after the stream is prepared. FActiveFormat is kept because the
// still image encoders need it.
void TFCamera::BuildCapture() {
  CheckDeviceSelected();
  // Frames come only through the grabber here; a renderer of its own cannot be built.
  if (FCaptureType == TFCaptureType::CtVmr9) throw EFCameraError("VMR-9 capture type required");
  try {
    FStream = CheckVideoStream();
    capture::VideoMode mode;
    CheckDirectShowResult(FStream->GetMode(mode));
    FActiveFormat = FormatOfMode(mode);
    CheckStreamResult(FStream->Prepare());
    {
      std::lock_guard lock(FFrameMutex);
      FStreamEnded = false;
      FStreamEndReason.clear();
    }
    FActive = true;
    FStreamState = TFCameraState::CsStopped;
  } catch (...) {
    ReleaseGraph();
    throw;
  }
}

// A stream that broke reports CsUnknown, not CsRunning, so calling Run again restarts it.
// CsRunning is set last, so a failed start leaves the earlier state.
void TFCamera::Run() {
  CheckActive();
  if (State() == TFCameraState::CsRunning) return;
  StopCaptureThread();  // a stream that ended by itself leaves its finished thread
  // The result is ignored here, unlike in Pause and Stop; whether the stream can run is judged by
  // Start on the next line.
  FStream->Stop();
  CheckStreamResult(FStream->Start());
  StartCaptureThread();
  FStreamState = TFCameraState::CsRunning;
}

// This differs from Stop only in the state it records: both join the thread before stopping the
// stream, and both leave the last frame in FFrame, so a still can be taken afterwards.
void TFCamera::Pause() {
  CheckActive();
  StopCaptureThread();
  CheckDirectShowResult(FStream->Stop());
  FStreamState = TFCameraState::CsPaused;
}

void TFCamera::Stop() {
  CheckActive();
  StopCaptureThread();
  CheckDirectShowResult(FStream->Stop());
  FStreamState = TFCameraState::CsStopped;
}

// FStreamEnded overrides the stored state. If the device breaks while FStreamState is CsRunning,
// the result is CsUnknown until the next start clears the flag.
TFCameraState TFCamera::State() const {
  if (!Active()) return TFCameraState::CsInactive;
  std::lock_guard lock(FFrameMutex);
  return FStreamEnded ? TFCameraState::CsUnknown : FStreamState;
}

std::string TFCamera::StreamEndReason() const {
  std::lock_guard lock(FFrameMutex);
  return FStreamEndReason;
}

TFCaptureType TFCamera::CaptureType() const {
  return Active() ? TFCaptureType::CtGrabber : FCaptureType;
}

void TFCamera::SetCaptureType(TFCaptureType type) {
  if (type == FCaptureType) return;
  CheckInactive();
  FCaptureType = type;
}

// The earlier thread must already be joined, since assigning to a joinable std::thread terminates
// the program. Both flags are reset before the new thread exists, or it could leave its loop at
// once.
void TFCamera::StartCaptureThread() {
  {
    std::lock_guard lock(FFrameMutex);
    FStreamEnded = false;
    FStreamEndReason.clear();
  }
  FStopCapture = false;
  // The thread gets its own copies of the handlers, so a handler changed during a run takes effect
  // at the next start.
  FCaptureThread = std::thread(&TFCamera::CaptureLoop, this, FOnImageAvailable, FOnStreamEnded);
}

void TFCamera::StopCaptureThread() {
  if (!FCaptureThread.joinable()) return;
  // The flag goes up before the interrupt, so that a loop woken by it finds the flag set and does
  // not wait for another frame.
  FStopCapture = true;
  if (FStream) FStream->Interrupt();
  // Joining waits for a frame callback in progress.
  FCaptureThread.join();
}

void TFCamera::CaptureLoop(TFImageAvailableEvent onImage, TFStreamEndedEvent onEnded) {
  double sampleTime = 0;
  // Data, mode, time and count change under one lock, so a reader never sees the bytes of one
  // frame with the mode of another. The local sampleTime lets the handler call below go without
  // the lock.
  const auto keep = [&](const capture::FrameView& frame) {
    std::lock_guard lock(FFrameMutex);
    FFrame.assign(frame.Data, frame.Data + frame.Size);
    FFrameMode = frame.Mode;
    FFrameTime = sampleTime = frame.SampleTime;
    ++FFrameCount;
  };
  while (!FStopCapture) {
    const HRESULT result = FStream->NextFrame(kFrameWaitMs, keep);
    if (result == hr::kOk) {
      FFrameArrived.notify_all();
      // FFrameMutex is not held during the handler, which may therefore call methods that lock it,
      // such as CopyCurrentFrame.
      if (onImage && !FStopCapture) {
        try {
          onImage(*this, sampleTime);
        } catch (...) {
          // A handler's error must not end the capture.
        }
      }
      continue;
    }
    // A success code other than kOk announces no frame; the loop goes round and looks at the stop
    // flag again.
    if (capture::Succeeded(result)) continue;
    // The stream broke (most often: unplugged). The thread ends; the owner learns why.
    std::string reason;
    // The check is called for its exception, whose text becomes the reason that StreamEndReason
    // returns and onEnded receives.
    try {
      CheckDirectShowResult(result);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    {
      std::lock_guard lock(FFrameMutex);
      FStreamEnded = true;
      FStreamEndReason = reason;
    }
    // Wakes WaitForNextImage, which would otherwise sit out its whole timeout for a frame that
    // cannot come.
    FFrameArrived.notify_all();
    if (onEnded && !FStopCapture) {
      try {
        onEnded(*this, reason);
      } catch (...) {
      }
    }
    return;
  }
}

// Waits for a frame newer than the one present at the call. With FFrameCount at 7, a frame that
// makes it 8 gives true; a timeout or an ended stream with the count still 7 gives false.
bool TFCamera::WaitForNextImage(int timeoutMs) {
  std::unique_lock lock(FFrameMutex);
  const uint64_t seen = FFrameCount;
  return FFrameArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return FFrameCount != seen || FStreamEnded;
  }) && FFrameCount != seen;
}

// Copies the frame, so the caller can use it after the lock is gone. With no frame yet it returns
// false and leaves the outputs untouched; sampleTime may be null.
bool TFCamera::CopyCurrentFrame(std::vector<uint8_t>& bytes, capture::VideoMode& mode,
                                double* sampleTime) const {
  std::lock_guard lock(FFrameMutex);
  if (FFrame.empty()) return false;
  bytes = FFrame;
  mode = FFrameMode;
  if (sampleTime) *sampleTime = FFrameTime;
  return true;
}

TFCamera::TFStillImage TFCamera::EncodeCurrentImage() {
  CheckActive();
  capture::FrameView view;
  TFStillImage image;
  // The view points into FFrame without copying, so the lock must last until encoding is done. The
  // capture thread waits in its keep step meanwhile.
  std::lock_guard lock(FFrameMutex);
  if (FFrame.empty()) throw EFCameraError("No picture has arrived from the camera yet");
  view.Data = FFrame.data();
  view.Size = FFrame.size();
  view.Mode = FFrameMode;
  image.Format = EncodeStillImage(view, FActiveFormat, image.Bytes);
  return image;
}

TFImageFormat TFCamera::CurrentImageToStream(std::ostream& stream) {
  const TFStillImage image = EncodeCurrentImage();
  stream.write(reinterpret_cast<const char*>(image.Bytes.data()),
               static_cast<std::streamsize>(image.Bytes.size()));
  if (!stream) throw EFCameraError("The image could not be written");
  return image.Format;
}

TFImageFormat TFCamera::CurrentImageToFile(const std::string& fileName) {
  // Encoding comes before opening: if there is no picture or encoding fails, an existing file of
  // that name is not truncated.
  const TFStillImage image = EncodeCurrentImage();
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(reinterpret_cast<const char*>(image.Bytes.data()),
               static_cast<std::streamsize>(image.Bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only then still shows in the check
    // below.
    file.close();
  }
  if (!file) {
    const int error = errno;
    throw EFCameraError("Cannot write the image to '" + fileName + "': " + std::strerror(error));
  }
  return image.Format;
}

TFCamera::TFStillImage TFCamera::CurrentImageToBitmap() {
  return EncodeCurrentImage();
}

// Unlike EncodeCurrentImage, the caller picks the kind of file here; the locking rule is the same.
std::vector<uint8_t> TFCamera::CurrentImageAs(StillImageKind kind) {
  CheckActive();
  capture::FrameView view;
  std::lock_guard lock(FFrameMutex);
  if (FFrame.empty()) throw EFCameraError("No picture has arrived from the camera yet");
  view.Data = FFrame.data();
  view.Size = FFrame.size();
  view.Mode = FFrameMode;
  return EncodeStillImageFile(view, FActiveFormat, kind);
}

namespace {
// An empty name passes, so clearing a setting works; any other name throws before the setter
// stores it.
void RefuseRecording(const std::string& name) {
  if (!name.empty())
    throw EFCameraError(std::string("Recording to a file is not available on ") +
                        platform::kSystemName + "; take still images instead");
}
}  // namespace

void TFCamera::SetOutputFileName(const std::string& name) {
  RefuseRecording(name);
  FOutputFileName = name;
}
void TFCamera::SetCompressorName(const std::string& name) {
  RefuseRecording(name);
  FCompressorName = name;
}
void TFCamera::SetAudioDeviceName(const std::string& name) {
  RefuseRecording(name);
  FAudioDeviceName = name;
}
void TFCamera::SetAudioCompressorName(const std::string& name) {
  RefuseRecording(name);
  FAudioCompressorName = name;
}

// Never returns normally: an inactive camera gets the inactive error, an active one the VMR-9
// error. The returns after it in the getters below only satisfy the compiler.
void TFCamera::CheckVmr9() const {
  CheckActive();
  throw EFCameraError("VMR-9 capture type required");
}

// The aspect and border settings can be read and changed only while the camera is inactive; once
// active, each access throws.
bool TFCamera::AspectRatio() const {
  if (Active()) CheckVmr9();
  return FAspectRatio;
}
void TFCamera::SetAspectRatio(bool keep) {
  if (Active()) CheckVmr9();
  FAspectRatio = keep;
}
uint32_t TFCamera::BorderColor() const {
  if (Active()) CheckVmr9();
  return FBorderColor;
}
void TFCamera::SetBorderColor(uint32_t argb) {
  if (Active()) CheckVmr9();
  FBorderColor = argb;
}
TFPoint TFCamera::NativeVideoSize() const {
  CheckVmr9();
  return {};
}
TFPoint TFCamera::NativeAspectRatio() const {
  CheckVmr9();
  return {};
}
TFPoint TFCamera::MinIdealVideoSize() const {
  CheckVmr9();
  return {};
}
TFPoint TFCamera::MaxIdealVideoSize() const {
  CheckVmr9();
  return {};
}
TFRect TFCamera::VideoPositionSource() const {
  CheckVmr9();
  return {};
}
void TFCamera::SetVideoPositionSource(const TFRect&) {
  CheckVmr9();
}
TFRect TFCamera::VideoPositionDest() const {
  CheckVmr9();
  return {};
}
void TFCamera::SetVideoPositionDest(const TFRect&) {
  CheckVmr9();
}

}  // namespace lumora::camera
