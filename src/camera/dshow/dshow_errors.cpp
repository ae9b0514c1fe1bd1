/*
 * Fetches DirectShow's wide text for a code and returns it as UTF-8.
 */
#include "camera/dshow/dshow_errors.h"

#include <windows.h>

#include <errors.h>

#include "platform/files/wide_text.h"

namespace lumora::dshow {

std::string DirectShowErrorText(capture::HRESULT code) {
  wchar_t text[160] = {};  // MAX_ERROR_TEXT_LEN
  const DWORD length = ::AMGetErrorTextW(static_cast<HRESULT>(code), text, 160);
  if (length == 0) return {};
  std::string utf8 = platform::Utf8FromWide(std::wstring_view(text, length));
  // Strips trailing line ends and spaces so the text can sit inside a longer message;
  // "Failed.\r\n" becomes "Failed."
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' '))
    utf8.pop_back();
  return utf8;
}

}  // namespace lumora::dshow
