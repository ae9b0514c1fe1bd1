/*
 * Builds icons whose engine makes a picture only when a request first picks its size. Painting,
 * pixmap and actual-size requests go through For, which adds the missing picture to an inner QIcon
 * and hands that icon back to do the real work. A cloned engine shares the maker functions but
 * goes on with its own record of the pictures made.
 */
#include "desktop/widgets/sized_pictures.h"

#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <utility>

namespace lumora::desktop {
namespace {

class SizedPicturesEngine final : public QIconEngine {
 public:
  using Maker = std::function<QPixmap(int side)>;
  SizedPicturesEngine(std::vector<int> sides, std::shared_ptr<const Maker> make,
                      std::shared_ptr<const Maker> makeDisabled)
      : sides_(std::move(sides)),
        normal_(std::move(make), sides_.size()),
        disabled_(std::move(makeDisabled), sides_.size()) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    QIcon::Mode drawn = mode;
    // The rectangle is in logical pixels: 16 on a device of ratio 2 asks for a 32-pixel picture.
    For(rect.size(), painter->device()->devicePixelRatio(), drawn)
        .paint(painter, rect, Qt::AlignCenter, drawn, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1, mode).pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return For(size, scale, mode).pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1, mode).actualSize(size, mode, state);
  }
  // Lists sizes not made yet as well, so asking makes no picture.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : sides_) sizes.append(QSize(side, side));
    return sizes;
  }
  QString key() const override { return QStringLiteral("lumora-sized-pictures"); }
  QIconEngine* clone() const override { return new SizedPicturesEngine(*this); }

 private:
  struct Set {
    Set(std::shared_ptr<const Maker> maker, size_t count) : make(std::move(maker)), made(count) {}
    std::shared_ptr<const Maker> make;
    std::vector<bool> made;
    QIcon icon;
  };

  // The pictures made so far, with the one that serves the request among them: it is the one
  // the full set would pick, whatever else has been made. A disabled request served from
  // pictures of its own becomes a normal one of those.
  const QIcon& For(const QSize& size, qreal scale, QIcon::Mode& mode) {
    const bool ownDisabled = mode == QIcon::Disabled && disabled_.make;
    Set& set = ownDisabled ? disabled_ : normal_;
    if (ownDisabled) mode = QIcon::Normal;
    const qreal wanted = std::max(size.width(), size.height()) * scale;
    // The largest stands unless a smaller one covers the request. With sides 16, 32 and 128, a
    // size of 16 at scale 1.5 wants 24 and picks 32; 200 stays with 128.
    size_t pick = sides_.size() - 1;
    for (size_t i = 0; i < sides_.size(); ++i)
      if (sides_[i] >= wanted) {
        pick = i;
        break;
      }
    if (!set.made[pick]) {
      // Marked even if the picture turns out null, so a size that failed is not tried at each
      // request.
      set.made[pick] = true;
      const QPixmap picture = (*set.make)(sides_[pick]);
      if (!picture.isNull()) set.icon.addPixmap(picture);
    }
    return set.icon;
  }

  // Must stay declared before the two sets: the constructor sizes them from it.
  std::vector<int> sides_;
  Set normal_;
  Set disabled_;
};

QIcon Make(std::vector<int> sides, std::function<QPixmap(int side)> make,
           std::function<QPixmap(int side)> makeDisabled) {
  // For takes the last index as its default, which an empty list does not have.
  if (sides.empty()) return {};
  // For stops at the first side that is large enough, which is the smallest such one only in
  // ascending order.
  std::sort(sides.begin(), sides.end());
  using Maker = SizedPicturesEngine::Maker;
  return QIcon(new SizedPicturesEngine(
      std::move(sides), std::make_shared<const Maker>(std::move(make)),
      makeDisabled ? std::make_shared<const Maker>(std::move(makeDisabled)) : nullptr));
}

}  // namespace

QIcon SizedPictures(std::vector<int> sides, std::function<QPixmap(int side)> make) {
  return Make(std::move(sides), std::move(make), nullptr);
}

QIcon SizedPictures(std::vector<int> sides, std::function<QPixmap(int side)> make,
                    std::function<QPixmap(int side)> makeDisabled) {
  return Make(std::move(sides), std::move(make), std::move(makeDisabled));
}

}  // namespace lumora::desktop
