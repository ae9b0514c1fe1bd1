#include "desktop/window/options_panel_room.h"

#include <QEasingCurve>
#include <QFrame>
#include <QPropertyAnimation>
#include <QToolButton>

namespace lumora::desktop {
namespace {
constexpr int kOutOfSight = -650;
}

OptionsPanelRoom::OptionsPanelRoom(FormControls& ui)
    : ui_(ui), slide_(new QPropertyAnimation(ui.HotkeyPanel, "pos", this)) {
  slide_->setDuration(200);
  slide_->setEasingCurve(QEasingCurve::InOutSine);
  connect(ui_.HotkeyButton, &QToolButton::clicked, this, [this] { shown_ ? Close() : Open(); });
  connect(ui_.closeOptionsButton, &QToolButton::clicked, this, [this] { Close(); });
  // Out of sight is out of the Tab order too: a hidden panel's options cannot be ticked blind.
  connect(slide_, &QPropertyAnimation::finished, this, [this] {
    if (!shown_) ui_.HotkeyPanel->hide();
  });
}

void OptionsPanelRoom::PlaceOutOfSight() {
  slide_->stop();
  ui_.HotkeyPanel->move(0, kOutOfSight);
  ui_.HotkeyPanel->hide();
  shown_ = false;
}

void OptionsPanelRoom::Open() {
  if (openCheck_ && !openCheck_()) return;
  shown_ = true;
  ui_.HotkeyPanel->show();
  ui_.HotkeyPanel->raise();
  slide_->stop();
  slide_->setStartValue(ui_.HotkeyPanel->pos());
  slide_->setEndValue(QPoint(0, 0));
  slide_->start();
}

void OptionsPanelRoom::Close() {
  shown_ = false;
  slide_->stop();
  slide_->setStartValue(ui_.HotkeyPanel->pos());
  slide_->setEndValue(QPoint(0, kOutOfSight));
  slide_->start();
}

}  // namespace lumora::desktop
