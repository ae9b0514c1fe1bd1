// The JSON API beside the page, for home automation and button panels that want to read state:
//   GET  /api/cameras  every camera: index, name, label, twin marker, active
//   GET  /api/camera   the active camera: every feature, frequency, low light, profiles
//   POST /api/set      the pairs of /set?... in the body ("cam=1,bn=200"), applied in order with
//                      the URL commands' rules; answers the camera as /api/camera does
// Errors answer {"error": ...} with 400 (malformed body or pair), 404 (unknown path, camera or
// profile), 405 (wrong method), 409 (a change the camera refused) or 500 (the camera could not
// be read). A refused pair ends the request; pairs before it stay applied.
#pragma once

#include <string>

#include "web/page/request_handler.h"

namespace lumora::web {

// Whether `upperPath` (the path in upper case) belongs to the API.
bool IsApiPath(const std::string& upperPath);

HttpResponse HandleApiRequest(WebContext& ctx, const RequestData& request);

}  // namespace lumora::web
