#include "window_picture.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace lumora::testing {

WindowPicture WindowPicture::Grab(const std::string& display, const std::string& window) {
  WindowPicture picture;
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return picture;
  }
  const auto id = static_cast<xcb_window_t>(std::stoul(window));
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (geometry) {
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr);
    // A 24-bit screen keeps each pixel in 32 bits, blue in the lowest byte.
    const size_t count = size_t(geometry->width) * geometry->height;
    if (image && size_t(xcb_get_image_data_length(image)) >= count * 4) {
      const uint8_t* data = xcb_get_image_data(image);
      picture.width_ = geometry->width;
      picture.height_ = geometry->height;
      picture.pixels_.resize(count);
      for (size_t i = 0; i < count; ++i)
        picture.pixels_[i] = uint32_t(data[i * 4]) | uint32_t(data[i * 4 + 1]) << 8 |
                             uint32_t(data[i * 4 + 2]) << 16;
    }
    std::free(image);
  }
  std::free(geometry);
  xcb_disconnect(c);
  return picture;
}

int WindowPicture::Ink(PictureArea area, int blankX, int blankY) const {
  if (Empty()) return 0;
  const uint32_t blank = Pixel(blankX, blankY);
  int ink = 0;
  for (int y = std::max(0, area.y); y < std::min(height_, area.y + area.height); ++y)
    for (int x = std::max(0, area.x); x < std::min(width_, area.x + area.width); ++x)
      if (Pixel(x, y) != blank) ++ink;
  return ink;
}

int WindowPicture::Differences(const WindowPicture& other, PictureArea area) const {
  if (width_ != other.width_ || height_ != other.height_) return area.width * area.height;
  int differing = 0;
  for (int y = std::max(0, area.y); y < std::min(height_, area.y + area.height); ++y)
    for (int x = std::max(0, area.x); x < std::min(width_, area.x + area.width); ++x)
      if (Pixel(x, y) != other.Pixel(x, y)) ++differing;
  return differing;
}

namespace {

// The smallest area holding every pixel for which `differs` holds.
template <typename Differs>
PictureArea AreaWhere(int width, int height, Differs differs) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (differs(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

PictureArea WindowPicture::DifferingArea(const WindowPicture& other) const {
  if (width_ != other.width_ || height_ != other.height_) return {0, 0, width_, height_};
  return AreaWhere(width_, height_, [&](int x, int y) { return Pixel(x, y) != other.Pixel(x, y); });
}

PictureArea WindowPicture::OwnArea(const WindowPicture& before, const WindowPicture& now,
                                   const WindowPicture& after) {
  const int w = now.width_, h = now.height_;
  if (before.width_ != w || after.width_ != w || before.height_ != h || after.height_ != h)
    return {0, 0, w, h};
  return AreaWhere(w, h, [&](int x, int y) {
    const uint32_t p = now.Pixel(x, y);
    return p != before.Pixel(x, y) && p != after.Pixel(x, y);
  });
}

void WindowPicture::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width_ << " " << height_ << "\n255\n";
  for (const uint32_t p : pixels_) {
    const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
    out.write(rgb, 3);
  }
}

}  // namespace lumora::testing
