// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/widgets/covering_panels.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <utility>

namespace lumora::desktop {
namespace {

// Where `w` shows in `window`'s coordinates: its rectangle cut to every ancestor's.
QRect ShownRect(const QWidget* w, const QWidget* window) {
  // mapTo needs an ancestor to map to, so a null widget or one in another window ends here with an
  // empty rectangle, which intersects nothing.
  if (!w || w->window() != window) return {};
  QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget())
    r &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
  return r & window->rect();
}

// Whether `panel` is drawn over `widget`: of the two ancestors (or themselves) that are
// siblings, the panel's comes later in their parent's stacking order.
bool DrawnOver(const QWidget* panel, const QWidget* widget) {
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
    for (const QWidget* p = panel; p && !p->isWindow(); p = p->parentWidget()) {
      if (p == w || p->parentWidget() != w->parentWidget()) continue;
      // Qt draws later children over earlier ones, and raise() and lower() move a widget within
      // this list, so the index is the stacking order.
      const QObjectList& stack = p->parentWidget()->children();
      return stack.indexOf(p) > stack.indexOf(w);
    }
  return false;
}

bool TakesTab(const QWidget* w) {
  // TabFocus is one bit of the policy: StrongFocus and WheelFocus contain it, ClickFocus does not.
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool Usable(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled();
}

}  // namespace

CoveringPanels::CoveringPanels(QWidget* window) : QObject(window), window_(window) {}

void CoveringPanels::Watch(QWidget* panel, QWidget* firstFocus) {
  panels_.push_back({panel, firstFocus, nullptr, false});
  panel->installEventFilter(this);
  // A panel already on screen sends no Show event, so its opening is handled here.
  if (panel->isVisible()) Opened(panels_.back());
}

bool CoveringPanels::CoversBy(const QWidget* panel, const QWidget* widget) const {
  if (!panel || !panel->isVisible() || panel == widget) return false;
  if (panel->isAncestorOf(widget) || widget->isAncestorOf(panel)) return false;
  if (!DrawnOver(panel, widget)) return false;
  QRect area = ShownRect(widget, window_);
  // A control cut off by scrolling can be scrolled to another place once it gets the focus, so the
  // whole viewport of its nearest scroll area is tested instead of the part that shows now.
  if (area != QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size())) {
    for (const QWidget* a = widget->parentWidget(); a && a != window_; a = a->parentWidget())
      if (const auto* scrolling = qobject_cast<const QAbstractScrollArea*>(a)) {
        area = ShownRect(scrolling->viewport(), window_);
        break;
      }
  }
  return ShownRect(panel, window_).intersects(area);
}

bool CoveringPanels::Covers(const QWidget* widget) const {
  if (!widget || widget->window() != window_) return false;
  for (const Panel& p : panels_)
    if (CoversBy(p.panel, widget)) return true;
  return false;
}

bool CoveringPanels::WithCoveredOutOfReach(const std::function<bool()>& moveFocus) {
  bool anyOpen = false;
  for (const Panel& p : panels_) anyOpen = anyOpen || (p.panel && p.panel->isVisible());
  if (!anyOpen) return moveFocus();
  // Qt's own Tab step, with the covered controls taking no Tab for its length.
  std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> outOfReach;
  for (QWidget* w : window_->findChildren<QWidget*>()) {
    // Setting the policy of a widget with a focus proxy also changes the proxy's, so such widgets
    // are left out; otherwise the proxy's own policy could be saved after it was already changed.
    if (!TakesTab(w) || w->focusProxy() || !w->isVisible() || !Covers(w)) continue;
    outOfReach.emplace_back(w, w->focusPolicy());
    w->setFocusPolicy(Qt::NoFocus);
  }
  const bool moved = moveFocus();
  // Moving the focus can run handlers that delete a widget; its QPointer is then null and is
  // skipped.
  for (auto& [w, policy] : outOfReach)
    if (w) w->setFocusPolicy(policy);
  return moved;
}

bool CoveringPanels::FocusInto(const Panel& p) {
  if (!p.panel) return false;
  QWidget* target = Usable(p.firstFocus) ? p.firstFocus.data() : nullptr;
  // Without a usable first control, the Tab order decides: the chain is a ring, so the walk ends
  // on coming back to the window.
  for (QWidget* w = window_->nextInFocusChain(); !target && w && w != window_;
       w = w->nextInFocusChain())
    if (p.panel->isAncestorOf(w) && TakesTab(w) && Usable(w)) target = w;
  if (!target) return false;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

void CoveringPanels::Opened(Panel& p) {
  // When the window returns from the tray the panel gets another Show while still marked open;
  // going on would overwrite the remembered focus.
  if (p.open) return;
  p.open = true;
  QWidget* focus = window_->focusWidget();
  p.focusBefore = focus && !p.panel->isAncestorOf(focus) ? focus : nullptr;
  // With nothing in the panel to focus, the window itself takes the focus, so that keys no longer
  // reach a control beneath the panel.
  if (!FocusInto(p)) window_->setFocus(Qt::OtherFocusReason);
}

void CoveringPanels::Closed(Panel& p) {
  // Hidden with the window (the tray): still open inside it.
  if (!p.open || p.panel->isVisibleTo(window_)) return;
  p.open = false;
  QWidget* focus = window_->focusWidget();
  // The focus went elsewhere while the panel was open (a click): it stays there.
  if (focus && focus != window_ && !p.panel->isAncestorOf(focus)) return;
  QWidget* before = p.focusBefore;
  p.focusBefore = nullptr;
  // The earlier control may by now be deleted, hidden, disabled or under another panel; then a
  // panel still open gets the focus, and failing that the window.
  if (Usable(before) && !Covers(before)) {
    before->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (const Panel& other : panels_)
    if (other.open && other.panel && other.panel->isVisible() && FocusInto(other)) return;
  window_->setFocus(Qt::OtherFocusReason);
}

bool CoveringPanels::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
  for (Panel& p : panels_) {
    if (p.panel != watched) continue;
    if (event->type() == QEvent::Show)
      Opened(p);
    else
      Closed(p);
  }
  // False lets the event go on to the panel, which is only observed here.
  return false;
}

}  // namespace lumora::desktop
