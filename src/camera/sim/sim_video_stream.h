// The picture of a simulated camera: the formats its JSON entry lists (or a default set) and
// a moving test pattern whose brightness follows the camera's Brightness control.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "camera/capture/video_stream.h"

namespace lumora::sim {

// What the streams of one camera share within a process: the chosen format and whether a
// stream holds its buffers.
struct SimPictureState {
  std::mutex mutex;
  int modeIndex = 0;
  bool claimed = false;
};

// `readCamera` returns the camera's current JSON entry, or null when it is gone.
std::shared_ptr<capture::VideoStream> MakeSimStream(
    std::function<std::shared_ptr<const nlohmann::json>()> readCamera,
    std::shared_ptr<SimPictureState> state);

}  // namespace lumora::sim
