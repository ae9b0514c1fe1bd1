// What a window shows on a private X server, read back from the server (not drawn again by the
// program), so a test sees what a person sees: a panel the program stopped painting is blank
// here even when its widgets still hold the right values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::testing {

struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class WindowPicture {
 public:
  // The window `window` (an id as xdotool prints it) on `display`; empty when it could not be
  // read.
  static WindowPicture Grab(const std::string& display, const std::string& window);

  bool Empty() const { return pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xRRGGBB
  uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }

  // Pixels of `area` whose colour is not the window's background (the colour at `blank`, a point
  // where nothing is drawn): how much is drawn there.
  int Ink(PictureArea area, int blankX, int blankY) const;
  // Pixels of `area` that differ from `other`'s; every pixel when the sizes differ.
  int Differences(const WindowPicture& other, PictureArea area) const;
  // The smallest area holding every pixel that differs from `other`'s; width 0 when none does.
  PictureArea DifferingArea(const WindowPicture& other) const;

  // Where `now` shows something neither `before` nor `after` shows (the focus mark of a stop
  // that the focus reached from elsewhere and left again); width 0 when nothing is its own.
  static PictureArea OwnArea(const WindowPicture& before, const WindowPicture& now,
                             const WindowPicture& after);

  // Writes a PPM file, for looking at a failure.
  void Save(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace lumora::testing
