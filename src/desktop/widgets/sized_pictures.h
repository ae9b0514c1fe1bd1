// An icon whose pictures, one per size, are made only when something asks for that size: a
// window at one scale draws its 16-pixel pictures and never paints or decodes the larger ones.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <functional>
#include <vector>

namespace lumora::desktop {

// `sides` are the pictures' sizes in pixels; `make` makes the picture of one of them (a null
// pixmap where it cannot). The icon picks among them as an icon holding all of them would: the
// smallest picture that covers the request, or the largest when none does.
QIcon SizedPictures(std::vector<int> sides, std::function<QPixmap(int side)> make);
// The same, with pictures of their own for a disabled button (`makeDisabled`) instead of the ones
// the style would make from the others.
QIcon SizedPictures(std::vector<int> sides, std::function<QPixmap(int side)> make,
                    std::function<QPixmap(int side)> makeDisabled);

}  // namespace lumora::desktop
