// SPDX-License-Identifier: GPL-3.0-or-later
// Still pictures of the preview saved as files: the format is the one the name's extension
// says, and a file is written whole or not at all.
#pragma once

#include <QImage>
#include <string>

namespace lumora::desktop {

struct PictureFile {
  std::string path;              // as given, with ".png" added when it had no extension
  const char* format = nullptr;  // "png" or "jpeg"; null for an extension neither has
};

// ".png" is PNG, ".jpg" and ".jpeg" JPEG, in any letter case.
PictureFile PictureFileFor(const std::string& name);

// Writes `picture` to `file`, replacing a file of that name only once the new one is complete.
// Empty when it was written, else why not.
std::string WritePictureFile(const QImage& picture, const PictureFile& file);

}  // namespace lumora::desktop
