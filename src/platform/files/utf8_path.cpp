#include "platform/files/utf8_path.h"

namespace lumora::platform {

std::filesystem::path PathFromUtf8(std::string_view text) {
  // char8_t text is UTF-8 by definition; std::filesystem converts it to the native encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace lumora::platform
