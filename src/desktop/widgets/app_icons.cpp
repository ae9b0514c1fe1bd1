#include "desktop/widgets/app_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <array>
#include <functional>

#include "desktop/widgets/sized_pictures.h"
#include "desktop/widgets/style_pictures.h"

namespace lumora::desktop {
namespace {

const QColor kInk(0x3c, 0x3c, 0x3c);

// A picture drawn on a 16 x 16 grid, at two sizes, each painted when first needed.
QIcon Painted(std::function<void(QPainter&)> draw) {
  return SizedPictures({16, 32}, [draw = std::move(draw)](int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.end();
    return pm;
  });
}

// A curved arrow pointing left (undo) or, mirrored, right (redo).
QIcon CurvedArrow(bool mirrored) {
  return Painted([mirrored](QPainter& p) {
    if (mirrored) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0), true);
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
  });
}

// A sheet with lines of text.
QIcon TextSheet() {
  return Painted([](QPainter& p) {
    p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1, 1);
    p.setPen(QPen(kInk, 1.1, Qt::SolidLine, Qt::RoundCap));
    for (const qreal y : {5.0, 7.5, 10.0}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    p.drawLine(QPointF(5.5, 12.5), QPointF(8.5, 12.5));
  });
}

// A gear wheel.
// A window going down into a bar.
QIcon WindowIntoBar() {
  return Painted([](QPainter& p) {
    p.drawRect(QRectF(2.5, 1.5, 11, 7));
    p.drawLine(QPointF(8, 9.5), QPointF(8, 13));
    p.drawLine(QPointF(6, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(10, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
  });
}

// A camera body with its lens: the live picture.
QIcon CameraBody() {
  return Painted([](QPainter& p) {
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(5.5, 2.5, 5, 2));
    p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
  });
}

QIcon Gear() {
  return Painted([](QPainter& p) {
    p.translate(8, 8);
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 8; ++i) {
      p.drawLine(QPointF(0, 4.5), QPointF(0, 7));
      p.rotate(45);
    }
    p.setPen(QPen(kInk, 1.5));
    p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
    p.drawEllipse(QPointF(0, 0), 1.6, 1.6);
  });
}

// Three slider lines with their knobs: settings of a device.
QIcon Sliders() {
  return Painted([](QPainter& p) {
    const qreal knobs[] = {5, 11, 7.5};
    for (int i = 0; i < 3; ++i) {
      const qreal y = 3.5 + i * 4.5;
      p.drawLine(QPointF(2, y), QPointF(14, y));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(knobs[i], y), 1.8, 1.8);
      p.setBrush(Qt::NoBrush);
    }
  });
}

// A floppy disk with a plus: saved as something new.
QIcon DiskWithPlus() {
  return Painted([](QPainter& p) {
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
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(12, 12));
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
    p.drawLine(QPointF(9.5, 12), QPointF(14.5, 12));
  });
}

// A padlock: shackle closed over the body when locked, swung open to the right when not. Grey
// when open, red when closed, so a locked row stands out in a column of open ones.
QIcon Padlock(bool locked) {
  const QColor colour = locked ? QColor(0xc0, 0x39, 0x2b) : QColor(0x8a, 0x8a, 0x8a);
  return Painted([locked, colour](QPainter& p) {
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
  return Painted([](QPainter& p) {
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
  return Painted([watching](QPainter& p) {
    const QColor ink = watching ? QColor(0xc0, 0x39, 0x2b) : kInk;
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath lid;
    lid.moveTo(1.5, 8);
    lid.quadTo(8, 1, 14.5, 8);
    lid.quadTo(8, 15, 1.5, 8);
    p.drawPath(lid);
    p.setBrush(watching ? ink : Qt::white);
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
  });
}

// Two arrows chasing each other: applied again and again; red in the flashing phase.
QIcon Repeat(bool flash) {
  return Painted([flash](QPainter& p) {
    const QColor ink = flash ? QColor(0xc0, 0x39, 0x2b) : kInk;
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
  return Painted([](QPainter& p) {
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
      return StylePicture(QStyle::SP_BrowserReload, style);
    case AppIcon::OpenProfile:
      return StylePicture(QStyle::SP_DialogOpenButton, style);
    case AppIcon::SaveProfile:
      return StylePicture(QStyle::SP_DialogSaveButton, style);
    case AppIcon::SaveProfileAs:
      return DiskWithPlus();
    case AppIcon::DeleteProfile:
      return StylePicture(QStyle::SP_TrashIcon, style);
    case AppIcon::FactoryDefaults:
      return StylePicture(QStyle::SP_DialogResetButton, style);
    case AppIcon::DriverSettings:
      return Sliders();
    case AppIcon::Close:
      return StylePicture(QStyle::SP_TitleBarCloseButton, style);
    case AppIcon::Locked:
      return Padlock(true);
    case AppIcon::Unlocked:
      return Padlock(false);
    case AppIcon::SortRows:
      return RowsWithArrow();
    case AppIcon::MoveRowUp:
      return StylePicture(QStyle::SP_ArrowUp, style);
    case AppIcon::MoveRowDown:
      return StylePicture(QStyle::SP_ArrowDown, style);
    case AppIcon::ProfilesFolder:
      return StylePicture(QStyle::SP_DirOpenIcon, style);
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
  const QIcon& Icon() {
    if (icon_made_.isNull()) icon_made_ = Made(icon_);
    return icon_made_;
  }

  AppIcon icon_;
  QIcon icon_made_;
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
