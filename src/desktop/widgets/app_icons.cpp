#include "desktop/widgets/app_icons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <array>
#include <functional>

#include "desktop/widgets/sized_pictures.h"
#include "desktop/widgets/style_pictures.h"

namespace lumora::desktop {
namespace {

// The colours a picture of our own is drawn in, taken from the theme so that a dark theme shows
// them as well as a light one: lines in the text colour of buttons, the inside of hollow shapes in
// the colour behind the button, a red and a green that stand out from that colour. A disabled
// button draws everything in the theme's disabled text colour.
struct Inks {
  QColor line;
  QColor hollow;
  QColor alert;
  QColor good;
  QColor soft;  // between line and background: an open padlock, which should not catch the eye
};

QColor Mix(const QColor& a, const QColor& b, qreal share) {
  auto mix = [share](int x, int y) { return qRound(x * share + y * (1 - share)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

Inks InksOf(const QPalette& palette, QPalette::ColorGroup group) {
  Inks inks;
  inks.line = palette.color(group, QPalette::ButtonText);
  inks.hollow = palette.color(group, QPalette::Window);
  const bool dark = inks.hollow.lightness() < 128;
  if (group == QPalette::Disabled) {
    inks.alert = inks.good = inks.soft = inks.line;
    return inks;
  }
  inks.alert = dark ? QColor(0xff, 0x6b, 0x5b) : QColor(0xc0, 0x39, 0x2b);
  inks.good = dark ? QColor(0x66, 0xbb, 0x6a) : QColor(0x2e, 0x7d, 0x32);
  inks.soft = Mix(inks.line, inks.hollow, 0.6);
  return inks;
}

using Drawing = std::function<void(QPainter&, const Inks&)>;

// A picture drawn on a 16 x 16 grid, at two sizes, each painted when first needed, in the
// theme's colours as they are when it is made.
QIcon Painted(Drawing draw) {
  auto make = [draw = std::move(draw)](QPalette::ColorGroup group) {
    return [draw, group](int side) {
      const Inks inks = InksOf(QGuiApplication::palette(), group);
      QPixmap pm(side, side);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(side / 16.0, side / 16.0);
      p.setPen(QPen(inks.line, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      draw(p, inks);
      p.end();
      return pm;
    };
  };
  return SizedPictures({16, 32}, make(QPalette::Active), make(QPalette::Disabled));
}

// An arrow bending back to the left, on the 16 x 16 grid.
void DrawArrowBack(QPainter& p) {
  QPainterPath bow;
  bow.moveTo(4, 7);
  bow.cubicTo(8, 3.5, 14.5, 5, 13.5, 10);
  bow.cubicTo(13, 12.5, 11, 13.5, 9, 13.5);
  p.drawPath(bow);
  QPainterPath head;
  head.moveTo(2.5, 3);
  head.lineTo(2.5, 8.5);
  head.lineTo(8, 8.5);
  p.drawPath(head);
}

// A curved arrow pointing left (undo) or, mirrored, right (redo).
QIcon CurvedArrow(bool mirrored) {
  return Painted([mirrored](QPainter& p, const Inks&) {
    if (mirrored) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0), true);
    DrawArrowBack(p);
  });
}

// A sheet with an arrow bending back over its corner: the settings as they came.
QIcon SheetWithArrowBack() {
  return Painted([](QPainter& p, const Inks& inks) {
    p.drawRoundedRect(QRectF(5.5, 1.5, 9, 12), 1, 1);
    p.setPen(QPen(inks.line, 1.1, Qt::SolidLine, Qt::RoundCap));
    for (const qreal y : {4.5, 7.0}) p.drawLine(QPointF(8, y), QPointF(12, y));
    // The arrow on a clearing of its own over the sheet's lower left corner.
    p.setPen(Qt::NoPen);
    p.setBrush(inks.hollow);
    p.drawEllipse(QPointF(5.5, 11), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.translate(0, 5.5);
    p.scale(0.65, 0.65);
    p.setPen(QPen(inks.line, 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    DrawArrowBack(p);
  });
}

// A sheet with lines of text.
QIcon TextSheet() {
  return Painted([](QPainter& p, const Inks& inks) {
    p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1, 1);
    p.setPen(QPen(inks.line, 1.1, Qt::SolidLine, Qt::RoundCap));
    for (const qreal y : {5.0, 7.5, 10.0}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    p.drawLine(QPointF(5.5, 12.5), QPointF(8.5, 12.5));
  });
}

// A window going down into a bar.
QIcon WindowIntoBar() {
  return Painted([](QPainter& p, const Inks&) {
    p.drawRect(QRectF(2.5, 1.5, 11, 7));
    p.drawLine(QPointF(8, 9.5), QPointF(8, 13));
    p.drawLine(QPointF(6, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(10, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
  });
}

// A camera body with its lens: the live picture.
QIcon CameraBody() {
  return Painted([](QPainter& p, const Inks&) {
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(5.5, 2.5, 5, 2));
    p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
  });
}

// A gear wheel.
QIcon Gear() {
  return Painted([](QPainter& p, const Inks& inks) {
    p.translate(8, 8);
    p.setPen(QPen(inks.line, 2.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 8; ++i) {
      p.drawLine(QPointF(0, 4.5), QPointF(0, 7));
      p.rotate(45);
    }
    p.setPen(QPen(inks.line, 1.5));
    p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
    p.drawEllipse(QPointF(0, 0), 1.6, 1.6);
  });
}

// Three slider lines with their knobs: settings of a device.
QIcon Sliders() {
  return Painted([](QPainter& p, const Inks& inks) {
    const qreal knobs[] = {5, 11, 7.5};
    for (int i = 0; i < 3; ++i) {
      const qreal y = 3.5 + i * 4.5;
      p.drawLine(QPointF(2, y), QPointF(14, y));
      p.setBrush(inks.hollow);
      p.drawEllipse(QPointF(knobs[i], y), 1.8, 1.8);
      p.setBrush(Qt::NoBrush);
    }
  });
}

// A floppy disk with a plus: saved as something new.
QIcon DiskWithPlus() {
  return Painted([](QPainter& p, const Inks& inks) {
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(10, 1.5);
    disk.lineTo(12.5, 4);
    disk.lineTo(12.5, 12.5);
    disk.lineTo(1.5, 12.5);
    disk.closeSubpath();
    p.drawPath(disk);
    p.drawRect(QRectF(4, 1.5, 5, 3.5));
    p.drawRect(QRectF(3.5, 8, 7, 4.5));
    p.setPen(QPen(inks.hollow, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(12, 12));
    p.setPen(QPen(inks.good, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
  });
}

// A padlock: shackle closed over the body when locked, swung open to the right when not. Soft
// when open, red when closed, so a locked row stands out in a column of open ones.
QIcon Padlock(bool locked) {
  return Painted([locked](QPainter& p, const Inks& inks) {
    const QColor colour = locked ? inks.alert : inks.soft;
    p.setPen(QPen(colour, 1.7));
    QPainterPath shackle;
    if (locked) {
      shackle.moveTo(4.5, 8);
      shackle.lineTo(4.5, 5);
      shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
      shackle.lineTo(11.5, 8);
    } else {
      shackle.moveTo(8, 8);
      shackle.lineTo(8, 5);
      shackle.arcTo(QRectF(8, 1.5, 7, 7), 180, -180);
      shackle.lineTo(15, 6.5);
    }
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2.5, 8, 11, 7), 1.4, 1.4);
  });
}

// Three rows with a double arrow beside them: the rows' order.
QIcon RowsWithArrow() {
  return Painted([](QPainter& p, const Inks&) {
    for (const qreal y : {3.5, 8.0, 12.5}) p.drawLine(QPointF(1.5, y), QPointF(8.5, y));
    p.drawLine(QPointF(12.5, 2), QPointF(12.5, 14));
    QPainterPath heads;
    heads.moveTo(10, 4.5);
    heads.lineTo(12.5, 2);
    heads.lineTo(15, 4.5);
    heads.moveTo(10, 11.5);
    heads.lineTo(12.5, 14);
    heads.lineTo(15, 11.5);
    p.drawPath(heads);
  });
}

// An eye: watching the camera; filled and red while monitoring runs.
QIcon Eye(bool watching) {
  return Painted([watching](QPainter& p, const Inks& inks) {
    const QColor ink = watching ? inks.alert : inks.line;
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath lid;
    lid.moveTo(1.5, 8);
    lid.quadTo(8, 1, 14.5, 8);
    lid.quadTo(8, 15, 1.5, 8);
    p.drawPath(lid);
    p.setBrush(watching ? ink : inks.hollow);
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
  });
}

// Two arrows chasing each other: applied again and again; red in the flashing phase.
QIcon Repeat(bool flash) {
  return Painted([flash](QPainter& p, const Inks& inks) {
    const QColor ink = flash ? inks.alert : inks.line;
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    QPainterPath heads;
    heads.moveTo(10.5, 1.5);
    heads.lineTo(13.2, 5.3);
    heads.lineTo(9, 5.8);
    heads.moveTo(5.5, 14.5);
    heads.lineTo(2.8, 10.7);
    heads.lineTo(7, 10.2);
    p.drawPath(heads);
  });
}

// A green tick.
QIcon CheckMark() {
  return Painted([](QPainter& p, const Inks& inks) {
    p.setPen(QPen(inks.good, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.drawPath(tick);
  });
}

struct IconEntry {
  AppIcon icon;
  const char* themeName;
  const char* otherThemeName = nullptr;  // the same picture in themes that lack the first name
};

constexpr IconEntry kThemeNames[] = {
    {AppIcon::Undo, "edit-undo"},
    {AppIcon::Redo, "edit-redo"},
    {AppIcon::Log, "text-x-generic"},
    {AppIcon::Options, "preferences-system"},
    {AppIcon::Refresh, "view-refresh"},
    {AppIcon::OpenProfile, "document-open"},
    {AppIcon::SaveProfile, "document-save"},
    {AppIcon::SaveProfileAs, "document-save-as"},
    {AppIcon::DeleteProfile, "edit-delete"},
    {AppIcon::FactoryDefaults, "document-revert"},
    {AppIcon::DriverSettings, "document-properties"},
    {AppIcon::Close, "window-close"},
    {AppIcon::Locked, "object-locked", "changes-prevent"},
    {AppIcon::Unlocked, "object-unlocked", "changes-allow"},
    {AppIcon::SortRows, "view-sort-ascending"},
    {AppIcon::MoveRowUp, "go-up"},
    {AppIcon::MoveRowDown, "go-down"},
    {AppIcon::ProfilesFolder, "folder-open"},
    // The two states of each mode must differ at a glance: our own pictures, never a theme's.
    {AppIcon::Monitor, ""},
    {AppIcon::Monitoring, ""},
    {AppIcon::Force, ""},
    {AppIcon::ForceFlash, ""},
    {AppIcon::AutoloadMark, "object-select"},
    {AppIcon::SendToTray, ""},
    {AppIcon::Preview, "camera-web"},
};

// A picture of the style with a disabled look of its own: the style's own fades a picture on a
// light theme but leaves it nearly as it is on a dark one, where a disabled button then looks
// usable. Grey and faint on either.
class FadedWhenDisabled final : public QIconEngine {
 public:
  explicit FadedWhenDisabled(QIcon icon) : icon_(std::move(icon)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    if (mode != QIcon::Disabled) {
      icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
      return;
    }
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1;
    const QPixmap faded = scaledPixmap(rect.size(), mode, state, scale);
    const QSize drawn = faded.deviceIndependentSize().toSize();
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, drawn, rect), faded);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    if (mode != QIcon::Disabled) return icon_.pixmap(size, scale, mode, state);
    QImage picture = icon_.pixmap(size, scale, QIcon::Normal, state)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const int grey = qGray(line[x]);
        line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
      }
    }
    return QPixmap::fromImage(picture);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon_.actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon_.availableSizes(mode, state);
  }
  QString key() const override { return QStringLiteral("lumora-faded"); }
  QIconEngine* clone() const override { return new FadedWhenDisabled(*this); }

 private:
  QIcon icon_;
};

QIcon StylePictureFaded(QStyle::StandardPixmap picture, const QStyle* style) {
  return QIcon(new FadedWhenDisabled(StylePicture(picture, style)));
}

QIcon Fallback(AppIcon icon, const QStyle* style) {
  switch (icon) {
    case AppIcon::Undo:
      return CurvedArrow(false);
    case AppIcon::Redo:
      return CurvedArrow(true);
    case AppIcon::Log:
      return TextSheet();
    case AppIcon::Options:
      return Gear();
    case AppIcon::Refresh:
      return StylePictureFaded(QStyle::SP_BrowserReload, style);
    case AppIcon::OpenProfile:
      return StylePictureFaded(QStyle::SP_DialogOpenButton, style);
    case AppIcon::SaveProfile:
      return StylePictureFaded(QStyle::SP_DialogSaveButton, style);
    case AppIcon::SaveProfileAs:
      return DiskWithPlus();
    case AppIcon::DeleteProfile:
      return StylePictureFaded(QStyle::SP_TrashIcon, style);
    case AppIcon::FactoryDefaults:
      return SheetWithArrowBack();
    case AppIcon::DriverSettings:
      return Sliders();
    case AppIcon::Close:
      return StylePictureFaded(QStyle::SP_TitleBarCloseButton, style);
    case AppIcon::Locked:
      return Padlock(true);
    case AppIcon::Unlocked:
      return Padlock(false);
    case AppIcon::SortRows:
      return RowsWithArrow();
    case AppIcon::MoveRowUp:
      return StylePictureFaded(QStyle::SP_ArrowUp, style);
    case AppIcon::MoveRowDown:
      return StylePictureFaded(QStyle::SP_ArrowDown, style);
    case AppIcon::ProfilesFolder:
      return StylePictureFaded(QStyle::SP_DirOpenIcon, style);
    case AppIcon::Monitor:
      return Eye(false);
    case AppIcon::Monitoring:
      return Eye(true);
    case AppIcon::Force:
      return Repeat(false);
    case AppIcon::ForceFlash:
      return Repeat(true);
    case AppIcon::AutoloadMark:
      return CheckMark();
    case AppIcon::SendToTray:
      return WindowIntoBar();
    case AppIcon::Preview:
      return CameraBody();
  }
  return {};
}

QIcon Made(AppIcon icon) {
  for (const IconEntry& e : kThemeNames) {
    if (e.icon != icon) continue;
    // An empty name: a picture of our own whatever the theme offers.
    for (const char* name : {e.themeName, e.otherThemeName})
      if (name && *name && QIcon::hasThemeIcon(QString::fromLatin1(name)))
        return QIcon::fromTheme(QString::fromLatin1(name));
  }
  return Fallback(icon, QApplication::style());
}

// Looks the icon up in the theme, or paints it, only when something first draws or measures
// it; a window with hidden panels never makes their icons.
class MadeWhenDrawn final : public QIconEngine {
 public:
  explicit MadeWhenDrawn(AppIcon icon) : icon_(icon) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QString iconName() override { return Icon().name(); }
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("lumora"); }
  QIconEngine* clone() const override { return new MadeWhenDrawn(*this); }

 private:
  // Made again when the theme's colours change: our own pictures are drawn in them.
  const QIcon& Icon() {
    const qint64 palette = QGuiApplication::palette().cacheKey();
    if (icon_made_.isNull() || palette != palette_) {
      icon_made_ = Made(icon_);
      palette_ = palette;
    }
    return icon_made_;
  }

  AppIcon icon_;
  QIcon icon_made_;
  qint64 palette_ = 0;
};

// The window's icons, one of each, kept by the application: every row's padlock is the same
// icon, painted once. They are made again when the icon theme changes.
class IconBook final : public QObject {
 public:
  using QObject::QObject;
  QIcon& Held(AppIcon icon) {
    const QStringList theme = QStringList(QIcon::themeName()) + QIcon::themeSearchPaths();
    if (theme != theme_) {
      icons_ = {};
      theme_ = theme;
    }
    return icons_.at(static_cast<size_t>(icon));
  }

 private:
  std::array<QIcon, static_cast<size_t>(AppIcon::Preview) + 1> icons_;
  QStringList theme_;
};

constexpr char kIconBookName[] = "lumoraIconBook";

}  // namespace

QIcon IconFor(AppIcon icon) {
  QObject* found =
      qApp->findChild<QObject*>(QLatin1String(kIconBookName), Qt::FindDirectChildrenOnly);
  auto* book = dynamic_cast<IconBook*>(found);
  if (!book) {
    book = new IconBook(qApp);
    book->setObjectName(QLatin1String(kIconBookName));
  }
  QIcon& held = book->Held(icon);
  if (held.isNull()) held = QIcon(new MadeWhenDrawn(icon));
  return held;
}

}  // namespace lumora::desktop
