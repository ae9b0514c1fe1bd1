// A camera frame as a picture the window can paint.
#pragma once

#include <QImage>
#include <cstdint>

#include "camera/capture/video_stream.h"

namespace lumora::desktop {

// YUYV converted eight pixels at a time (YuyvToRgb32), JPEG decoded by Qt's image reader, packed
// BGR copied; a null image for a frame that is incomplete or in a format it cannot show.
QImage FrameToImage(const uint8_t* data, size_t size, const capture::VideoMode& mode);

}  // namespace lumora::desktop
