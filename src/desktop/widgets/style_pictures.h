// The style's own pictures for the standard buttons, read straight from the style's files. Going
// through the style would make Qt look through every image plugin at the first picture (a
// directory scan and three libraries loaded before the first paint); these files are all PNG.
#pragma once

#include <QIcon>
#include <QStyle>

namespace lumora::desktop {

// The icon the style gives for `picture`, the same pixels at every size; asks the style itself
// for a picture it draws some other way or whose files this Qt does not have.
QIcon StylePicture(QStyle::StandardPixmap picture, const QStyle* style);

}  // namespace lumora::desktop
