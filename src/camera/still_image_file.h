// SPDX-License-Identifier: GPL-3.0-or-later
// Still images written as their file's name asks: BMP, JPEG or PNG, from every frame format the
// camera layer can convert. BMP keeps the bitmap rules of still_image.h; JPEG frames are written
// unchanged as JPEG. Programs ask here rather than write a bitmap under another kind's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/camera_format.h"
#include "camera/capture/video_stream.h"

namespace lumora::camera {

enum class StillImageKind { Bmp, Jpeg, Png };

// The kind a file name's extension asks for (.bmp, .jpg, .jpeg, .png, in any letter case); none
// for any other name.
std::optional<StillImageKind> StillImageKindOf(std::string_view fileName);
// "BMP", "JPEG", "PNG".
const char* StillImageKindName(StillImageKind kind);

// `frame` as an image file of `kind`. Raises EFCameraError for an incomplete frame, a pixel
// format no image can be made of, or a kind this system cannot encode or decode here.
std::vector<uint8_t> EncodeStillImageFile(const capture::FrameView& frame,
                                          const TFCameraFormat& format, StillImageKind kind);

}  // namespace lumora::camera
