// The active camera's vendor controls in the web edition: rows on the control page below the
// standard ones, "vendor.<key>" fields of form posts, URL commands and /api/set, and their JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/vendor/vendor_control_set.h"
#include "web/page/web_context.h"

namespace lumora::web {

inline constexpr std::string_view kVendorPrefix = "vendor.";

// Whether a pair's name is "vendor.<key>" (the prefix in any letter case).
bool IsVendorName(std::string_view name);
// The key of such a name, lower case: "vendor.FOV" -> "fov".
std::string VendorKey(std::string_view name);

// The page's rows for `states`, one per control after a heading; empty for none.
std::string VendorRows(const std::vector<vendor::VendorControlState>& states);
// The list GET /api/camera gives under "vendorControls".
nlohmann::json VendorControlsJson(const std::vector<vendor::VendorControlState>& states);

// The vendor fields of one request on the active camera. For a form post, whose page sends every
// field with each change, a field writes only when it changes its control (each write is a USB
// transfer, two for some cameras); a command or API call always writes.
class VendorFields {
 public:
  VendorFields(WebContext& ctx, bool onlyChanges) : ctx_(ctx), onlyChanges_(onlyChanges) {}
  // Sets control `key` from `text` (already decoded). The outcome says what happened; a refusal
  // or a failure is logged and becomes the page's last message.
  camera::VendorWrite Apply(const std::string& key, const std::string& text);

 private:
  WebContext& ctx_;
  const bool onlyChanges_;
  bool read_ = false;  // the controls are read at the first field that needs them
  std::vector<vendor::VendorControlState> states_;
};

}  // namespace lumora::web
