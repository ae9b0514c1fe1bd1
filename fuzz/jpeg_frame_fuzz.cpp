// Any bytes as a camera's MJPG frame: the preview's decoder reads or refuses them without
// crashing or ending the process, and the decompressor stays usable for the next frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "desktop/preview/jpeg_frame_decoder.h"

using lumora::desktop::JpegFrameDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static JpegFrameDecoder decoder;  // one per stream, as in the preview
  static std::vector<uint8_t> picture;
  int width = 0, height = 0;
  if (!decoder.ReadHeader(data, size, width, height)) {
    if (decoder.Error().empty()) std::abort();
    return 0;
  }
  // Large claimed sizes are what bad frames do; decoding them only tests memory.
  if (static_cast<int64_t>(width) * height > 4096 * 4096) return 0;
  picture.assign(static_cast<size_t>(width) * height * 4, 0);
  if (!decoder.Decode(picture.data(), static_cast<ptrdiff_t>(width) * 4) &&
      decoder.Error().empty())
    std::abort();
  return 0;
}
