// A camera frame as a picture the window can paint.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "camera/capture/video_stream.h"
#include "camera/fcamera.h"

namespace lumora::desktop {

// YUYV converted with the still images' tables, JPEG decoded by Qt's image reader, packed BGR
// copied; a null image for a frame that is incomplete or in a format it cannot show.
QImage FrameToImage(const uint8_t* data, size_t size, const capture::VideoMode& mode);

// A still image of the core (bitmap or JPEG bytes) as a picture; null when it cannot be read.
QImage StillImageToImage(const camera::TFCamera::TFStillImage& image);

}  // namespace lumora::desktop
