#include "desktop/preview/jpeg_frame_decoder.h"

#include <bit>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace lumora::desktop {

namespace {

// libjpeg reports errors by calling error_exit, which by default ends the process: this one
// keeps the message and jumps back to the call that started the work.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings that mean part of the picture is missing or wrong end the frame like errors; others
// (bytes between segments, which many cameras leave before the end marker) lose nothing.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      JumpBack(info);
    default:
      return;
  }
}

}  // namespace

struct JpegFrameDecoder::Library {
  jpeg_decompress_struct info{};
  ErrorManager err{};
};

JpegFrameDecoder::JpegFrameDecoder() : lib_(std::make_unique<Library>()) {
  lib_->info.err = jpeg_std_error(&lib_->err.pub);
  lib_->err.pub.error_exit = JumpBack;
  lib_->err.pub.emit_message = OnMessage;
  // Creating the decompressor can only fail for want of memory, reported through error_exit.
  if (setjmp(lib_->err.jump)) throw std::bad_alloc();
  jpeg_create_decompress(&lib_->info);
}

JpegFrameDecoder::~JpegFrameDecoder() {
  jpeg_destroy_decompress(&lib_->info);
}

// Nothing with a destructor lives in the frames that setjmp returns to: longjmp skips them.
bool JpegFrameDecoder::ReadHeader(const uint8_t* data, size_t size, int& width, int& height) {
  jpeg_decompress_struct& info = lib_->info;
  if (headerRead_) jpeg_abort_decompress(&info);
  headerRead_ = false;
  if (setjmp(lib_->err.jump)) {
    jpeg_abort_decompress(&info);
    error_ = lib_->err.message;
    return false;
  }
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Cameras' frames are baseline YCbCr or grey; the library turns either into 32-bit rows of
  // 0xffRRGGBB pixels, whose byte order follows the machine's.
  info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  if (static_cast<int64_t>(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_abort_decompress(&info);
    error_ = "The frame's picture is too large (" + std::to_string(info.image_width) + "x" +
             std::to_string(info.image_height) + ")";
    return false;
  }
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  headerRead_ = true;
  error_.clear();
  return true;
}

bool JpegFrameDecoder::Decode(uint8_t* dst, ptrdiff_t dstStride) {
  jpeg_decompress_struct& info = lib_->info;
  if (!headerRead_) {
    error_ = "No frame header has been read";
    return false;
  }
  headerRead_ = false;
  if (setjmp(lib_->err.jump)) {
    jpeg_abort_decompress(&info);
    error_ = lib_->err.message;
    return false;
  }
  jpeg_start_decompress(&info);
  // The rows the library can give at once (two for 4:2:0 pictures), written in place.
  JSAMPROW rows[4];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    JDIMENSION count = info.output_height - first;
    if (count > 4) count = 4;
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = dst + static_cast<ptrdiff_t>(first + i) * dstStride;
    if (jpeg_read_scanlines(&info, rows, count) == 0) {
      jpeg_abort_decompress(&info);
      error_ = "The frame's picture ends early";
      return false;
    }
  }
  // The picture is whole: what follows it (normally just the end marker) is not read.
  jpeg_abort_decompress(&info);
  return true;
}

}  // namespace lumora::desktop
