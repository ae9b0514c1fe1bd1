// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Imaging Component, which every Windows since Vista carries: its JPEG decoder and
// its JPEG and PNG encoders, on memory streams.
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include "camera/dshow/com_apartment.h"
#include "camera/dshow/com_ptr.h"
#include "camera/image_codec.h"
#include "platform/files/wide_text.h"

namespace lumora::camera {
namespace {

using dshow::ComPtr;

// Leaves `error` alone on success, so callers can chain steps with || and the first failure both
// stops the chain and supplies the text. The text joins `what` to the system's message, as in "no
// encoder: ...".
bool Failed(HRESULT result, const char* what, std::string& error) {
  if (SUCCEEDED(result)) return false;
  error = std::string(what) + ": " + platform::SystemMessage(static_cast<unsigned long>(result));
  return true;
}

bool OpenFactory(ComPtr<IWICImagingFactory>& factory, std::string& error) {
  // COM has to be ready on the calling thread before CoCreateInstance can succeed, so this check
  // comes first on each encode and decode.
  if (!dshow::EnsureComOnThisThread()) {
    error = "COM cannot be used on this thread";
    return false;
  }
  return !Failed(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.PutVoid()),
                 "the Windows Imaging Component is not available", error);
}

// Both encoders run through here: the picture is written to a memory stream, which is then read
// back into `out`. `out` is not touched until the encoder has committed, so an earlier failure
// leaves the caller's bytes as they were.
bool Encode(const GUID& container, const RgbImage& image, std::vector<uint8_t>& out,
            std::string& error) {
  ComPtr<IWICImagingFactory> factory;
  if (!OpenFactory(factory, error)) return false;
  // Starts empty and grows as the encoder writes.
  ComPtr<IStream> stream = ComPtr<IStream>::Adopt(::SHCreateMemStream(nullptr, 0));
  if (!stream) {
    error = "no memory for the picture";
    return false;
  }
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  // The order is fixed by WIC: an encoder needs its stream before it can make a frame, and ||
  // keeps a later call from running on a pointer that an earlier one failed to fill.
  if (Failed(factory->CreateEncoder(container, nullptr, encoder.Put()), "no encoder", error) ||
      Failed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "encoder", error) ||
      Failed(encoder->CreateNewFrame(frame.Put(), options.Put()), "encoder frame", error))
    return false;
  // The quality has to be in the bag before frame->Initialize reads it below. PNG is lossless and
  // has no such setting.
  if (IsEqualGUID(container, GUID_ContainerFormatJpeg) && options) {
    PROPBAG2 name{};
    name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT quality;
    ::VariantInit(&quality);
    // WIC takes the quality as a float from 0 to 1, so 92 becomes 0.92.
    quality.vt = VT_R4;
    quality.fltVal = static_cast<float>(kJpegQuality) / 100.0f;
    options->Write(1, &name, &quality);  // a codec without the option keeps its default
  }
  // WIC's 24-bit RGB formats hold B, G, R: the rows are turned for it.
  std::vector<uint8_t> bgr(image.Pixels.size());
  // A pixel 10, 20, 30 becomes 30, 20, 10. Testing i + 2 keeps the loop off an incomplete pixel at
  // the end.
  for (size_t i = 0; i + 2 < image.Pixels.size(); i += 3) {
    bgr[i] = image.Pixels[i + 2];
    bgr[i + 1] = image.Pixels[i + 1];
    bgr[i + 2] = image.Pixels[i];
  }
  // SetPixelFormat both reads and writes this: the encoder puts in the nearest format it supports,
  // which is why it is compared again afterwards.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // Rows carry no padding: 640 pixels make 1920 bytes.
  const UINT stride = static_cast<UINT>(image.Width) * 3;
  if (Failed(frame->Initialize(options.Get()), "encoder frame", error) ||
      Failed(frame->SetSize(static_cast<UINT>(image.Width), static_cast<UINT>(image.Height)),
             "picture size", error) ||
      Failed(frame->SetPixelFormat(&format), "pixel format", error))
    return false;
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    error = "the encoder does not take 24-bit pixels";
    return false;
  }
  // The frame must be committed before the encoder, whose commit completes the file in the stream.
  if (Failed(frame->WritePixels(static_cast<UINT>(image.Height), stride,
                                static_cast<UINT>(bgr.size()), bgr.data()),
             "pixels", error) ||
      Failed(frame->Commit(), "picture", error) || Failed(encoder->Commit(), "file", error))
    return false;
  STATSTG stat{};
  if (Failed(stream->Stat(&stat, STATFLAG_NONAME), "picture size", error)) return false;
  // Writing has moved the stream's position, so it goes back to the start; otherwise Read would
  // miss what was written.
  LARGE_INTEGER start{};
  if (Failed(stream->Seek(start, STREAM_SEEK_SET, nullptr), "picture", error)) return false;
  out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
  ULONG read = 0;
  if (Failed(stream->Read(out.data(), static_cast<ULONG>(out.size()), &read), "picture", error))
    return false;
  // Cuts the buffer to the bytes really delivered, should they be fewer than Stat announced.
  out.resize(read);
  return true;
}

}  // namespace

// Fills `image` last, after the pixels have been copied out, so a failed decode leaves the
// caller's picture unchanged.
bool DecodeJpegImage(const uint8_t* data, size_t size, RgbImage& image, std::string& error) {
  ComPtr<IWICImagingFactory> factory;
  if (!OpenFactory(factory, error)) return false;
  ComPtr<IStream> stream = ComPtr<IStream>::Adopt(
      ::SHCreateMemStream(reinterpret_cast<const BYTE*>(data), static_cast<UINT>(size)));
  if (!stream) {
    error = "no memory for the picture";
    return false;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (Failed(factory->CreateDecoderFromStream(stream.Get(), &GUID_ContainerFormatJpeg,
                                              WICDecodeMetadataCacheOnDemand, decoder.Put()),
             "not a JPEG picture", error) ||
      Failed(decoder->GetFrame(0, frame.Put()), "no picture", error))
    return false;
  UINT width = 0, height = 0;
  if (Failed(frame->GetSize(&width, &height), "picture size", error)) return false;
  // Checked before any pixel buffer is allocated. 8192 x 8192 is exactly the limit and passes;
  // 10000 x 10000 is refused. The limit also keeps the stride and the byte count below, at most
  // 201,326,592, within UINT.
  if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
    error = "the picture's size cannot be right";
    return false;
  }
  // The file may hold another layout, such as greyscale; the converter gives 24-bit pixels
  // whatever the frame's own format is.
  if (Failed(factory->CreateFormatConverter(converter.Put()), "converter", error) ||
      Failed(
          converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "converter", error))
    return false;
  const UINT stride = width * 3;
  std::vector<uint8_t> bgr(static_cast<size_t>(stride) * height);
  // A null rectangle asks for the whole picture.
  if (Failed(converter->CopyPixels(nullptr, stride, static_cast<UINT>(bgr.size()), bgr.data()),
             "pixels", error))
    return false;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Pixels.resize(bgr.size());
  // The reverse of the swap in Encode, back to R, G, B.
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    image.Pixels[i] = bgr[i + 2];
    image.Pixels[i + 1] = bgr[i + 1];
    image.Pixels[i + 2] = bgr[i];
  }
  return true;
}

bool EncodeJpegImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
  return Encode(GUID_ContainerFormatJpeg, image, out, error);
}

bool EncodePngImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
  return Encode(GUID_ContainerFormatPng, image, out, error);
}

}  // namespace lumora::camera
