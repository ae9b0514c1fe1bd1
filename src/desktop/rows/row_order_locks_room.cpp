/*
 * Keeps the settings rows ordered and locked per camera, and runs the mode in which rows are moved
 * by button, wheel or mouse. The "tag" properties of the rows and lock buttons are the working
 * copy: a move reads them into a RowOrder, changes it, puts it back with SetOrder and then saves
 * it. Entering sorting disables the controls in the rows and installs an application-wide wheel
 * filter. Leaving it removes the filter, reloads order and locks from the file and then asks for a
 * rebuild.
 */
#include "desktop/rows/row_order_locks_room.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/widgets/app_icons.h"
#include "profiles/files/ini_file.h"

namespace lumora::desktop {
namespace {

constexpr int kRows = model::kRowFeatureCount;
constexpr int kRowHeight = 22;
constexpr int kSortPanelShownY = 2;
// Qt reports wheel turns in eighths of a degree, so the usual 15-degree notch is 120.
constexpr int kWheelNotch = 120;

void SetBold(QWidget* w, bool bold) {
  if (!w) return;
  QFont f = w->font();
  // An unchanged weight returns early, so repeated lock passes set no fonts needlessly.
  if (f.bold() == bold) return;
  f.setBold(bold);
  w->setFont(f);
}

// While sorting, every wheel notch over the window moves the selected row, whatever lies under
// the pointer.
class SortingWheel : public QObject {
 public:
  SortingWheel(QWidget* window, std::function<void(QWheelEvent*)> onWheel, QObject* parent)
      : QObject(parent), window_(window), onWheel_(std::move(onWheel)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    // The filter sits on the application and sees events for its other objects too. Qt delivers a
    // wheel event to the native window object before the widget; the cast drops that first
    // delivery, so a notch is not counted twice. Widgets of other windows, such as dialogs, keep
    // their wheel.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    event->accept();  // taken here: no parent gets it as well
    onWheel_(static_cast<QWheelEvent*>(event));
    return true;
  }

 private:
  QWidget* window_;
  std::function<void(QWheelEvent*)> onWheel_;
};

}  // namespace

RowOrderLocksRoom::RowOrderLocksRoom(Parts parts)
    : ui_(parts.ui),
      controls_(parts.controls),
      state_(parts.state),
      log_(parts.log),
      messages_(parts.messages),
      settingsFile_(std::move(parts.settingsFile)),
      slide_(new QPropertyAnimation(parts.ui.MovecontrolPanel, "pos", this)),
      wheel_(new SortingWheel(
          parts.ui.Form, [this](QWheelEvent* e) { Wheel(e); }, this)) {
  slide_->setDuration(200);
  slide_->setEasingCurve(QEasingCurve::InOutSine);
  // Out of sight is out of the Tab order too.
  connect(slide_, &QPropertyAnimation::finished, this, [this] {
    // EndSorting clears `sorting_` before it starts the slide, so this one signal hides the panel
    // on its way out and leaves it up on its way in.
    if (!sorting_) ui_.MovecontrolPanel->hide();
  });
  lockedIcon_ = IconFor(AppIcon::Locked);
  unlockedIcon_ = IconFor(AppIcon::Unlocked);

  connect(ui_.SortTrackbarsButton, &QToolButton::clicked, this,
          [this] { SortTrackbarsButtonClick(); });
  connect(ui_.MoveUpButton, &QToolButton::clicked, this, [this] { MoveUpButtonClick(); });
  connect(ui_.MoveDownButton, &QToolButton::clicked, this, [this] { MoveDownButtonClick(); });
  connect(ui_.standardOrderButton, &QPushButton::clicked, this,
          [this] { StandardOrderButtonClick(); });
  connect(ui_.savedOrderButton, &QPushButton::clicked, this, [this] { SavedOrderButtonClick(); });
  connect(ui_.endSortingButton, &QPushButton::clicked, this, [this] { EndSortingButtonClick(); });
  // The loop covers the power-line and low-light locks as well, which have no row of their own;
  // the event filter below goes on the 17 rows only.
  for (int f = 1; f <= model::kFeatureCount; ++f) {
    QAbstractButton* lock = LockButton(f);
    connect(lock, &QAbstractButton::clicked, this, [this, lock] { LockClick(lock); });
  }
  for (int f = 1; f <= kRows; ++f) Row(f)->installEventFilter(this);
}

RowOrderLocksRoom::~RowOrderLocksRoom() {
  // Removing a filter that is not installed does nothing, so this needs no test. The override
  // cursor belongs to the application and would outlast this object, hence the restore.
  qApp->removeEventFilter(wheel_);
  if (rowDragging_) QApplication::restoreOverrideCursor();
}

QWidget* RowOrderLocksRoom::Row(int feature) const {
  return controls_.Find<QWidget>(std::string(model::FeatureName(feature)) + "Layout_Classic");
}

QAbstractButton* RowOrderLocksRoom::LockButton(int feature) const {
  return controls_.Find<QAbstractButton>(LockKey(feature));
}

std::string RowOrderLocksRoom::Section(int cam) const {
  // A camera outside the table gives an empty name; the save methods check the range first and
  // never write under it.
  return state_.CameraData.InRange(cam) ? state_.CameraData[cam].CamName : std::string();
}

void RowOrderLocksRoom::ReportWriteError(const std::exception& e) {
  const std::string text = std::string("The settings file could not be written: ") + e.what();
  log_.SetLastmessage(text);
  // Once per run: a move or lock per key press must not bury the user in boxes.
  if (writeErrorShown_) return;
  writeErrorShown_ = true;
  messages_.ShowMessage(text);
}

// --- Row order ---------------------------------------------------------------------------------

RowOrder RowOrderLocksRoom::CurrentOrder() const {
  RowOrder order{};
  for (int f = 1; f <= kRows; ++f) order[f] = Row(f)->property("tag").toInt();
  return order;
}

void RowOrderLocksRoom::SetOrder(const RowOrder& order) {
  // All tags are written before PlaceRows, which reads the order back from them.
  for (int f = 1; f <= kRows; ++f) Row(f)->setProperty("tag", order[f]);
  PlaceRows();
}

void RowOrderLocksRoom::PlaceRows() {
  const auto features = FeaturesTopToBottom(CurrentOrder());
  QWidget* previous = nullptr;
  for (int i = 0; i < kRows; ++i) {
    const int f = features[static_cast<size_t>(i)];
    QWidget* row = Row(f);
    // Places are multiples of the row height: the third row from the top has i = 2 and sits at y =
    // 44.
    row->move(0, i * kRowHeight);
    row->setVisible(true);
    row->setEnabled(true);
    // Tab walks the rows as they are shown, not as they were created (Qt leaves widgets that
    // take no focus out of the chain).
    const SettingsRow& controls = ui_.Row(f);
    for (QWidget* w :
         {row, static_cast<QWidget*>(controls.TrackBar), static_cast<QWidget*>(controls.Auto),
          static_cast<QWidget*>(controls.Lock)}) {
      // A skipped widget leaves `previous` alone, so the last focusable control of one row is
      // linked straight to the first of the next.
      if (w->focusPolicy() == Qt::NoFocus) continue;
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
}

// A fallback to the standard order is shown but not written back. An exception while reading
// reaches the caller; only the save methods turn one into a message.
void RowOrderLocksRoom::LoadRowOrder(int cam) {
  const profiles::IniSnapshot file = profiles::IniFile(settingsFile_).Load();
  SetOrder(ReadRowOrder(file.document, Section(cam)));
}

void RowOrderLocksRoom::SaveRowOrder(int cam) {
  if (!state_.CameraData.InRange(cam)) return;
  // Taken from the tags, so a new order must go through SetOrder before it is saved.
  const RowOrder order = CurrentOrder();
  try {
    profiles::IniFile(settingsFile_).Update([&](profiles::IniDocument& doc) {
      WriteRowOrder(doc, Section(cam), order);
    });
  } catch (const std::exception& e) {
    ReportWriteError(e);
  }
}

// --- Locks -------------------------------------------------------------------------------------

bool RowOrderLocksRoom::Locked(int feature) const {
  return LockButton(feature)->property("tag").toInt() != 0;
}

void RowOrderLocksRoom::ApplyLock(int feature, bool locked) {
  QAbstractButton* lock = LockButton(feature);
  lock->setProperty("tag", locked ? 1 : 0);
  lock->setIcon(locked ? lockedIcon_ : unlockedIcon_);
  lock->setToolTip(QString::fromLatin1(locked ? kLockedHint : kUnlockedHint));
  // The button stays usable in both states, otherwise a locked row could not be unlocked. While
  // sorting, ApplySortingLook disables it again.
  lock->setEnabled(true);
  if (feature == model::Feature::Frequency) {
    ui_.powerLineChoice->setEnabled(!locked);
    SetBold(ui_.FrequencyLabel_classic, !locked);
  } else if (feature == model::Feature::LowLight) {
    ui_.LowLightCompensation_Classic->setEnabled(!locked);
    SetBold(ui_.LowLightCompensationLabel_classic, !locked);
  } else {
    const SettingsRow& row = ui_.Row(feature);
    row.TrackBar->setEnabled(!locked);
    row.Auto->setEnabled(!locked);
    SetBold(row.Label, !locked);
  }
}

void RowOrderLocksRoom::LoadLockStates(int cam) {
  const profiles::IniSnapshot file = profiles::IniFile(settingsFile_).Load();
  const LockStates locks = ReadLockStates(file.document, Section(cam));
  // ApplyLock enables the lock buttons and the controls of unlocked rows, so the sorting look has
  // to come after this loop.
  for (int f = 1; f <= model::kFeatureCount; ++f) ApplyLock(f, locks[f]);
  // A rebuild while sorting (another camera, undo, monitoring) keeps the rows still.
  if (sorting_) ApplySortingLook();
}

void RowOrderLocksRoom::SaveLockStates(int cam) {
  if (!state_.CameraData.InRange(cam)) return;
  LockStates locks{};
  for (int f = 1; f <= model::kFeatureCount; ++f) locks[f] = Locked(f);
  try {
    profiles::IniFile(settingsFile_).Update([&](profiles::IniDocument& doc) {
      WriteLockStates(doc, Section(cam), locks);
    });
  } catch (const std::exception& e) {
    ReportWriteError(e);
  }
}

void RowOrderLocksRoom::LockClick(QAbstractButton* lock) {
  if (sorting_) return;
  int feature = 0;
  // Finds the feature by comparing button pointers; a button that is not one of the locks leaves 0
  // and is ignored.
  for (int f = 1; f <= model::kFeatureCount && feature == 0; ++f)
    if (LockButton(f) == lock) feature = f;
  if (feature == 0) return;
  // A faded row is one the camera lacks: there is nothing to lock.
  if (feature <= kRows) {
    // Only features 1 to 17 have a row to look at. A row without an opacity effect counts as
    // present.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(Row(feature)->graphicsEffect());
    if (effect && effect->opacity() < 1.0) return;
  }
  // The new state goes into the button's tag first, because SaveLockStates collects all the states
  // from the tags.
  ApplyLock(feature, !Locked(feature));
  SaveLockStates(state_.ActiveCam);
}

// --- Sorting mode ------------------------------------------------------------------------------

void RowOrderLocksRoom::ResetSortingState() {
  // Unlike EndSorting, this puts the panel away at once, without a slide, and neither reads the
  // file nor rebuilds.
  if (sorting_) qApp->removeEventFilter(wheel_);
  sorting_ = false;
  CancelDrag();
  wheelRemainder_ = 0;
  ui_.FocusRectangle->hide();
  slide_->stop();
  ui_.MovecontrolPanel->move(0, -ui_.MovecontrolPanel->height());
  ui_.MovecontrolPanel->hide();
  SetRowsTakeFocus(false);
}

void RowOrderLocksRoom::SetRowsTakeFocus(bool take) {
  for (int f = 1; f <= kRows; ++f) {
    QWidget* row = Row(f);
    // Qt::StrongFocus takes focus by Tab and by click; PlaceRows looks at this policy when it
    // builds the Tab chain.
    row->setFocusPolicy(take ? Qt::StrongFocus : Qt::NoFocus);
    if (take)
      row->setCursor(Qt::OpenHandCursor);
    else
      row->unsetCursor();
  }
}

void RowOrderLocksRoom::SortTrackbarsButtonClick() {
  if (sorting_)
    EndSorting();
  else
    EnterSorting();
}

void RowOrderLocksRoom::EnterSorting() {
  // Without a camera there are no rows to sort.
  if (state_.NumCams <= 0 || !state_.ActiveInTable() || !ui_.ClassicPanel->isVisible()) return;
  // Set before SelectRow, which shows the frame and moves the focus only while this is true.
  sorting_ = true;
  wheelRemainder_ = 0;
  SetRowsTakeFocus(true);
  PlaceRows();  // the rows join the Tab order
  // The selected row takes the keys before the controls it covers go grey and lose the focus.
  SelectRow(selected_);
  SlidePanel(kSortPanelShownY);
  ui_.powerLineLowLightStrip->setEnabled(false);
  ui_.profileBar->setEnabled(false);
  ApplySortingLook();
  qApp->installEventFilter(wheel_);
}

void RowOrderLocksRoom::ApplySortingLook() {
  for (int f = 1; f <= kRows; ++f) {
    QWidget* row = Row(f);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())) {
      // Rows the camera lacks lose their fading too, so all rows can be seen and moved alike.
      effect->setOpacity(1.0);
      effect->setEnabled(false);
    }
    // Nothing in a row edits the camera while rows are moved.
    const SettingsRow& controls = ui_.Row(f);
    controls.TrackBar->setEnabled(false);
    controls.Auto->setEnabled(false);
    controls.Lock->setEnabled(false);
  }
  ui_.Frequency_Lock->setEnabled(false);
  ui_.LowLightCompensation_Lock->setEnabled(false);
}

void RowOrderLocksRoom::EndSorting() {
  if (!sorting_) return;
  qApp->removeEventFilter(wheel_);
  // Cleared before the slide and the reload: the panel is hidden at the slide's end only when this
  // is false, and LoadLockStates would grey the rows again while it is true.
  sorting_ = false;
  // Escape can arrive in the middle of a drag, which would otherwise leave the closed hand and the
  // drop line behind.
  CancelDrag();
  // The focus goes back to the button that started sorting, not to whatever control Qt would
  // pick when the rows stop taking it.
  if (ui_.RowsArea->isAncestorOf(QApplication::focusWidget()))
    ui_.SortTrackbarsButton->setFocus(Qt::OtherFocusReason);
  ui_.FocusRectangle->hide();
  SlidePanel(-ui_.MovecontrolPanel->height());
  ui_.powerLineLowLightStrip->setEnabled(true);
  ui_.profileBar->setEnabled(true);
  SetRowsTakeFocus(false);
  // The saved order and the locks come back even when the rebuild below stops at a driver error.
  LoadRowOrder(state_.ActiveCam);
  LoadLockStates(state_.ActiveCam);
  if (rebuild_) rebuild_("SortTrackbarsButton");
}

void RowOrderLocksRoom::SlidePanel(int toY) {
  ui_.MovecontrolPanel->show();
  ui_.MovecontrolPanel->raise();
  slide_->stop();
  // Starting from the present position lets a second click during the 200 ms slide turn the panel
  // round without a jump.
  slide_->setStartValue(ui_.MovecontrolPanel->pos());
  slide_->setEndValue(QPoint(0, toY));
  slide_->start();
}

void RowOrderLocksRoom::SelectRow(int feature) {
  // Keeps `selected_` within 1 to 17, which lets the move and drag code index an order with it
  // unchecked.
  if (feature < 1 || feature > kRows) return;
  selected_ = feature;
  QWidget* row = Row(feature);
  QFrame* frame = ui_.FocusRectangle;
  // As a child of the selected row the frame travels with it when PlaceRows moves the row. Qt
  // hides a widget on setParent, so the show() below is needed after each change of row.
  if (frame->parentWidget() != row) {
    frame->setParent(row);
    frame->setGeometry(row->rect());
  }
  if (!sorting_) return;
  frame->show();
  frame->raise();
  // setFocus raises FocusIn, which comes back here through eventFilter; by then the row has the
  // focus and the check ends the loop.
  if (!row->hasFocus()) row->setFocus(Qt::OtherFocusReason);
}

// `selected_` is a feature, not a place, so the selection stays with the row as it moves. At the
// top or bottom edge the order is unchanged but is still saved.
void RowOrderLocksRoom::MoveSelected(void (*move)(RowOrder&, int)) {
  RowOrder order = CurrentOrder();
  move(order, selected_);
  SetOrder(order);
  SaveRowOrder(state_.ActiveCam);
}

void RowOrderLocksRoom::MoveDownButtonClick() {
  MoveSelected(&MoveRowDown);
}

void RowOrderLocksRoom::MoveUpButtonClick() {
  MoveSelected(&MoveRowUp);
}

void RowOrderLocksRoom::StandardOrderButtonClick() {
  // Ending sorting brings the saved order back, unless a row is moved first: that move saves all
  // 17 numbers, including those set here.
  SetOrder(FeatureTableRowOrder());
}

void RowOrderLocksRoom::SavedOrderButtonClick() {
  LoadRowOrder(state_.ActiveCam);
}

void RowOrderLocksRoom::Wheel(QWheelEvent* event) {
  // Whole notches only: a touchpad's small steps add up to one move per notch.
  wheelRemainder_ += event->angleDelta().y();
  // Three steps of -50 add up to -150: one move down, with -30 carried over. A single delta of
  // -240 makes two moves.
  while (wheelRemainder_ <= -kWheelNotch) {
    wheelRemainder_ += kWheelNotch;
    MoveDownButtonClick();
  }
  while (wheelRemainder_ >= kWheelNotch) {
    wheelRemainder_ -= kWheelNotch;
    MoveUpButtonClick();
  }
}

// --- Dragging a row ----------------------------------------------------------------------------

int RowOrderLocksRoom::LandingIndex(int rowsAreaY) const {
  // Example with the row at index 1: y = 70 is nearest gap 3, and taking the row out shifts that
  // to index 2. Gaps 1 and 2 are the row's own edges, so both give 1 and leave it in place. Gap 17
  // gives 16, the bottom.
  const int from = CurrentOrder()[selected_] - 1;
  const int gap = std::clamp(static_cast<int>(std::lround(rowsAreaY / double(kRowHeight))), 0,
                             kRows);  // the gap between two rows nearest to the pointer
  return gap > from ? gap - 1 : gap;
}

void RowOrderLocksRoom::ShowDropIndicator(int landing) {
  QFrame* line = ui_.RowDropIndicator;
  const int from = CurrentOrder()[selected_] - 1;
  if (landing == from) {
    line->hide();
    return;
  }
  // Below the row it passes when moving down, above it when moving up.
  const int gapY = (landing > from ? landing + 1 : landing) * kRowHeight;
  // Moving from index 1 to 2 puts the gap at y = 66, below the third row. The line is centred on
  // the gap, and the clamp keeps it wholly inside the area at the outermost gaps.
  const int y = std::clamp(gapY - line->height() / 2, 0, ui_.RowsArea->height() - line->height());
  line->move(0, y);
  line->show();
  line->raise();
}

void RowOrderLocksRoom::CancelDrag() {
  // Override cursors stack, so this must match the one set when the drag began; the flag makes a
  // second call harmless.
  if (rowDragging_) QApplication::restoreOverrideCursor();
  rowPressed_ = false;
  rowDragging_ = false;
  ui_.RowDropIndicator->hide();
}

void RowOrderLocksRoom::FinishDrag(int rowsAreaY) {
  // Kept before CancelDrag clears the flag. A press without enough travel is no drop and leaves
  // just the selection.
  const bool drop = rowDragging_;
  CancelDrag();
  if (!drop) return;
  const int from = CurrentOrder()[selected_] - 1;
  const int landing = LandingIndex(rowsAreaY);
  if (landing == from) return;
  RowOrder order = CurrentOrder();
  // At most one of the two loops runs. Single swaps move each passed row by one place: from 1 to 3
  // takes two steps down, and the two rows passed go up one. The file is written once, after the
  // last step.
  for (int i = from; i < landing; ++i) MoveRowDown(order, selected_);
  for (int i = from; i > landing; --i) MoveRowUp(order, selected_);
  SetOrder(order);
  SaveRowOrder(state_.ActiveCam);
}

bool RowOrderLocksRoom::RowMouseEvent(int feature, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The event's own position is relative to the row under the pointer, so it is mapped to the rows
  // area, where drag start and landing are measured.
  const int y = ui_.RowsArea->mapFromGlobal(mouse->globalPosition()).toPoint().y();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      SelectRow(feature);
      if (!sorting_) return false;  // outside sorting mode a click only selects
      rowPressed_ = true;
      rowDragStartY_ = y;
      return true;
    case QEvent::MouseMove:
      if (!rowPressed_) return false;
      // Once the distance is reached the drag stays on, even when the pointer comes back to where
      // it started.
      if (!rowDragging_ && std::abs(y - rowDragStartY_) >= QApplication::startDragDistance()) {
        rowDragging_ = true;
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
      }
      if (rowDragging_) ShowDropIndicator(LandingIndex(y));
      return true;
    case QEvent::MouseButtonRelease:
      // Letting go of another button does not end the drag.
      if (!rowPressed_ || mouse->button() != Qt::LeftButton) return false;
      FinishDrag(y);
      return true;
    default:
      return false;
  }
}

bool RowOrderLocksRoom::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease;
  // The type test comes first, so the many other events a row gets cost no lookup of rows by name.
  if (!mouse && type != QEvent::FocusIn) return false;
  for (int f = 1; f <= kRows; ++f) {
    if (watched != Row(f)) continue;
    if (mouse) return RowMouseEvent(f, event);
    // Tab onto a row while sorting selects it.
    if (sorting_) SelectRow(f);
    // The focus event is only watched; the row still gets it.
    return false;
  }
  return false;
}

}  // namespace lumora::desktop
