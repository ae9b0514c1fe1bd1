// UTF-8 <-> UTF-16 for the Windows build's calls into the system ("W" functions, BSTRs).
#pragma once

#include <string>
#include <string_view>

namespace lumora::platform {

// Invalid sequences become U+FFFD, as the system's own conversion does.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The system's message for an error code (GetLastError, or an HRESULT); never empty.
std::string SystemMessage(unsigned long code);

}  // namespace lumora::platform
