// SPDX-License-Identifier: GPL-3.0-or-later
// libjpeg-turbo and libpng. Both report errors by a jump back to the call that started the work;
// nothing with a destructor lives between the setjmp and the library calls.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

#include "camera/image_codec.h"

namespace lumora::camera {
namespace {

// pub must stay the first member: libjpeg keeps only a pointer to it, and JpegJumpBack casts that
// pointer back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would exit the process. The text is formatted before
// the jump, while the codec object still holds the error's details.
[[noreturn]] void JpegJumpBack(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

JpegErrors& UseJpegErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.pub);
  // Must follow jpeg_std_error, which fills in all the handlers and would overwrite this one.
  errors.pub.error_exit = JpegJumpBack;
  errors.message[0] = '\0';
  return errors;
}

bool DecodeInto(jpeg_decompress_struct& info, const uint8_t* data, size_t size, RgbImage& image,
                std::string& error) {
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  // The size is checked after the header and before the pixel buffer is allocated. The product
  // needs 64 bits: 50000 by 50000 is 2,500,000,000, beyond a signed 32-bit int.
  if (static_cast<int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
    error = "the picture is too large";
    return false;
  }
  jpeg_start_decompress(&info);
  image.Width = static_cast<int>(info.output_width);
  image.Height = static_cast<int>(info.output_height);
  image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height * 3, 0);
  while (info.output_scanline < info.output_height) {
    // Rows are packed without padding, 3 bytes a pixel: at width 640, row 2 starts at byte 2 * 640
    // * 3 = 3840.
    JSAMPROW row =
        image.Pixels.data() + static_cast<size_t>(info.output_scanline) * image.Width * 3;
    // With no row delivered, output_scanline does not advance, and the loop would never end
    // without this exit.
    if (jpeg_read_scanlines(&info, &row, 1) == 0) {
      error = "the picture ends early";
      return false;
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool EncodeInto(jpeg_compress_struct& info, const RgbImage& image, unsigned char*& buffer,
                unsigned long& length) {
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(image.Width);
  info.image_height = static_cast<JDIMENSION>(image.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image.Pixels.data()) +
                   static_cast<size_t>(info.next_scanline) * image.Width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but passing null instead would select libpng's default, which
// treats the io pointer as a FILE.
void PngFlush(png_structp) {}

}  // namespace

bool DecodeJpegImage(const uint8_t* data, size_t size, RgbImage& image, std::string& error) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  // The error handler is installed before the decompressor is created, because creation itself can
  // report an error. The zeroed info lets the failure branch destroy it even then.
  info.err = &UseJpegErrors(errors).pub;
  if (setjmp(errors.jump)) {
    error = errors.message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  const bool decoded = DecodeInto(info, data, size, image, error);
  jpeg_destroy_decompress(&info);
  return decoded;
}

// On failure out keeps its former contents, whereas EncodePngImage leaves it empty. Pixels must
// hold Width * Height * 3 bytes; this is not checked here.
bool EncodeJpegImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  info.err = &UseJpegErrors(errors).pub;
  if (setjmp(errors.jump)) {
    error = errors.message;
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  EncodeInto(info, image, buffer, length);
  jpeg_destroy_compress(&info);
  // libjpeg allocated the buffer with malloc and set its final address and length when compression
  // finished, so it is copied out and then freed with std::free.
  out.assign(buffer, buffer + length);
  std::free(buffer);
  return true;
}

bool EncodePngImage(const RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return false;
  }
  // Any libpng error from here on lands in this branch, which drops the bytes PngAppend has
  // already added, so no partial file is handed back.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng could not write the picture";
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width),
               static_cast<png_uint_32>(image.Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; ++y)
    png_write_row(png, image.Pixels.data() + static_cast<size_t>(y) * image.Width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace lumora::camera
