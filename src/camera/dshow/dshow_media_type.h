// DirectShow media types as the capture layer's video modes, and their ownership: every
// AM_MEDIA_TYPE a pin hands out is freed here, format block, reference and all.
#pragma once

#include <windows.h>

#include <strmif.h>
// After strmif.h, which defines REFERENCE_TIME for it.
#include <amvideo.h>

#include <optional>

#include "camera/capture/video_stream.h"

namespace lumora::dshow {

// Frees what a media type owns (format block, pUnk), not the struct itself.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);

// A media type allocated by the callee with CoTaskMemAlloc (GetFormat, GetStreamCaps,
// IEnumMediaTypes): freed with its contents when the holder goes.
class OwnedMediaType {
 public:
  OwnedMediaType() = default;
  ~OwnedMediaType() { Reset(); }
  OwnedMediaType(const OwnedMediaType&) = delete;
  OwnedMediaType& operator=(const OwnedMediaType&) = delete;

  void Reset();
  AM_MEDIA_TYPE** Put() {
    Reset();
    return &type_;
  }
  AM_MEDIA_TYPE* Get() const { return type_; }
  AM_MEDIA_TYPE* operator->() const { return type_; }
  AM_MEDIA_TYPE& operator*() const { return *type_; }
  explicit operator bool() const { return type_ != nullptr; }

 private:
  AM_MEDIA_TYPE* type_ = nullptr;
};

// The parts of a video format block both header kinds share: VIDEOINFOHEADER (FORMAT_VideoInfo)
// and VIDEOINFOHEADER2 (FORMAT_VideoInfo2), which many current cameras offer alone.
struct VideoHeader {
  REFERENCE_TIME* frameTime = nullptr;  // AvgTimePerFrame, in the type's own block
  BITMAPINFOHEADER* bitmap = nullptr;
  explicit operator bool() const { return bitmap != nullptr; }
};

// The video header of a media type; empty unless its format type is one of the two with a whole
// header.
VideoHeader VideoHeaderOf(const AM_MEDIA_TYPE& type);

// The capture layer's pixel code for a video subtype; none for a subtype it cannot name.
std::optional<uint32_t> PixelFormatOfSubtype(const GUID& subtype);

// Width, height, pixel format, frame time and row and image sizes of a video-info media type;
// none for another kind of type, an unknown subtype or an absurd size.
std::optional<capture::VideoMode> ModeOfMediaType(const AM_MEDIA_TYPE& type);

}  // namespace lumora::dshow
