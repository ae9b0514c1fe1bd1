/*
 * Supplies a QIcon whose pictures are made on demand. Drawing and measuring requests go through
 * For, which chooses a side, calls the maker the first time that side is needed and adds the
 * result to an inner QIcon; that icon then answers the request. availableSizes lists the sides
 * without making anything.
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
  // made_ takes its length from the member sides_, so sides_ must stay declared before it.
  SizedPicturesEngine(std::vector<int> sides, std::shared_ptr<const Maker> make)
      : sides_(std::move(sides)), make_(std::move(make)), made_(sides_.size(), false) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    For(rect.size(), painter->device()->devicePixelRatio())
        .paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1).pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return For(size, scale).pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size, 1).actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : sides_) sizes.append(QSize(side, side));
    return sizes;
  }
  QString key() const override { return QStringLiteral("lumora-sized-pictures"); }
  // The copy shares the maker and starts with the pictures made so far; later ones are made
  // separately in each.
  QIconEngine* clone() const override { return new SizedPicturesEngine(*this); }

 private:
  // The pictures made so far, with the one that serves the request among them: it is the one
  // the full set would pick, whatever else has been made.
  const QIcon& For(const QSize& size, qreal scale) {
    // With sides 16 and 32, a 20 x 12 request at scale 1.5 wants 30 and picks 32; one wanting 40
    // keeps the last side, also 32.
    const qreal wanted = std::max(size.width(), size.height()) * scale;
    size_t pick = sides_.size() - 1;
    for (size_t i = 0; i < sides_.size(); ++i)
      if (sides_[i] >= wanted) {
        pick = i;
        break;
      }
    if (!made_[pick]) {
      // Marked even if the maker returns a null pixmap, so a failed size is not tried again.
      made_[pick] = true;
      const QPixmap picture = (*make_)(sides_[pick]);
      if (!picture.isNull()) icon_.addPixmap(picture);
    }
    return icon_;
  }

  std::vector<int> sides_;
  std::shared_ptr<const Maker> make_;
  std::vector<bool> made_;
  QIcon icon_;
};

}  // namespace

QIcon SizedPictures(std::vector<int> sides, std::function<QPixmap(int side)> make) {
  // For needs at least one side: its default pick is the last index.
  if (sides.empty()) return {};
  // Ascending order makes the first side that covers a request the smallest one.
  std::sort(sides.begin(), sides.end());
  return QIcon(new SizedPicturesEngine(
      std::move(sides), std::make_shared<const SizedPicturesEngine::Maker>(std::move(make))));
}

}  // namespace lumora::desktop
