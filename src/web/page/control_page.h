// The control page every request gets, built from the live camera values: head, camera chooser,
// controls, last message and footer with the help text.
#pragma once

#include <cstdint>
#include <string>

#include "web/page/web_context.h"

namespace lumora::web {

inline constexpr const char* kWebTitle = "Lumoraweb 7.2.8";

// The fixed start of every page: the document's head (title, styles) and the body's title line.
std::string PageHead();
// The rule and the opening of the form, after the head and its warning.
std::string FormStart();
// What closes the document.
std::string PageEnd();

// The camera chooser. Refreshes the camera count and the in-memory camera list and selects
// ActiveCam there (entry 0 when no camera is active); `selectionChanged` tells whether that
// moved the list's selection.
std::string MakeCamList(WebContext& ctx, bool* selectionChanged = nullptr);

struct ValuesList {
  std::string Html;
  int SupportedCount = 0;  // features 1 to 18 the active camera supports
};

// Reads the active camera and returns its rows and profile controls; rebuilds the in-memory
// profile list for a configurable camera. A camera error leaves the controls out.
ValuesList MakeValuesListNew(WebContext& ctx, const std::string& Sender);
// The same from a reading the caller took.
ValuesList MakeValuesListNew(WebContext& ctx, const std::string& Sender,
                             const camera::CameraSnapshot& snapshot);

// The help section with the active camera's ranges; stores them in the feature table.
std::string MakeHelpList(WebContext& ctx);
std::string MakeHelpList(WebContext& ctx, const camera::CameraSnapshot& snapshot);

// Help section, Host and User-Agent (both escaped).
std::string MakeFooterstring(WebContext& ctx, const std::string& host,
                             const std::string& userAgent);
std::string MakeFooterstring(WebContext& ctx, const std::string& host, const std::string& userAgent,
                             const camera::CameraSnapshot& snapshot);

// The whole page, lines joined with CR LF. `pageToken`, when there is one, goes into the form, so
// that its posts prove they come from this page.
std::string BuildPage(WebContext& ctx, const std::string& host, const std::string& userAgent,
                      const std::string& pageToken = {});

}  // namespace lumora::web
