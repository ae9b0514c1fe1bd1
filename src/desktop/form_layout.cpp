/*
 * Builds the main window's controls at fixed coordinates for a content width of 443 pixels, then
 * places them again whenever the window's size changes. BuildFormControls passes one FormControls
 * record through the Build functions; later ones use pointers that earlier ones filled, and a
 * control made later is stacked above its siblings. The SizeFollower it installs keeps its own
 * copy of that record. A window resize goes to PlaceForSize, which resizes the scroll area, and
 * the resulting resize of RowsArea moves the row columns and ends in PlaceValueColumn. No signals
 * are connected here, so the caller has to wire the controls.
 */
#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "desktop/widgets/app_icons.h"
#include "desktop/widgets/caption_label.h"
#include "desktop/widgets/covering_panels.h"
#include "desktop/widgets/lock_states.h"
#include "desktop/widgets/sort_marks.h"
#include "desktop/widgets/status_line.h"
#include "desktop/widgets/wheel_guard.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/row_names.h"
#include "platform/system_names.h"

namespace lumora::desktop {
namespace {

// The 17 rows together take 17 * 22 = 374 pixels, which is the minimum height of RowsArea and the
// height at which no scrolling is needed.
constexpr int kRowHeight = 22;
// With margins of 6 pixels on both sides this belongs to a window 455 wide. The builders lay out
// for this width; PlaceForSize then works with the real width less 12.
constexpr int kContentWidth = 443;  // the window's width less the side margins
// Columns of a row, left to right: caption, trackbar, value, auto checkbox, lock. The value
// column grows to the left, at the trackbar's expense, when a camera's values need more room.
constexpr int kCaptionX = 6;
constexpr int kTrackBarX = 112;
// The auto checkbox and the lock keep their distance from the rows' right edge, so a wider
// window gives the room to the trackbars.
constexpr int kAutoFromRight = kContentWidth - 388;
// Comes to 20, and the auto distance above to 55: in rows of width w the checkbox starts at w - 55
// and the lock's column at w - 20.
constexpr int kLockFromRight = kContentWidth - 423;
// The two distances turned back into design positions, 388 and 423, for the builders. SizeFollower
// uses the distances themselves, so the positions here hold for rows 443 wide and no others.
constexpr int kAutoX = kContentWidth - kAutoFromRight;
constexpr int kLockX = kContentWidth - kLockFromRight;
// Below the rows: the power-line strip and the buttons, kept at the bottom of the window.
constexpr int kStripFromBottom = 82;
// Both distances count from ClassicPanel's lower edge. A panel 530 high puts the strip at 448 and
// the buttons at 482, which leaves 4 pixels below the strip's height of 30.
constexpr int kButtonsFromBottom = 48;
// The status line, below the buttons to the window's lower edge.
constexpr int kStatusFromBottom = 23;
// The profile bar is 44 high, so 6 pixels stay free between it and the column headers.
constexpr int kRowsTop = 50;  // below the profile bar
constexpr int kRowsHeaderHeight = 18;
// Also the lower limit of the value column: PlaceValueColumn clamps smaller requests up to it.
constexpr int kDesignValueWidth = 82;
// Stops the value column from growing further: in rows 443 wide it may reach 168 pixels. In very
// narrow rows the value column's own minimum wins and the trackbars get less than this.
constexpr int kMinTrackBarWidth = 100;
constexpr int kColumnGap = 4;
constexpr int kLockSize = 18;
// One pixel less than kRowsTop, so the panel at the top of ClassicPanel hides the whole profile
// bar and still ends before the rows.
constexpr int kSortPanelHeight = 49;

// Captions of the rows before any relabelling.
QString DesignCaption(int feature) {
  // Indexed directly by feature number, with an empty entry 0 because features count from 1. The
  // index is not checked, so it must stay within 0 to 17, and a new row feature needs its caption
  // at the matching position.
  static const char* const kCaptions[] = {
      "",      "Backlight",  "Brightness", "Color Enable", "Contrast",      "Exposure",
      "Focus", "Gain",       "Gamma",      "Hue",          "Iris",          "Pan",
      "Roll",  "Saturation", "Sharpness",  "Tilt",         "White Balance", "Zoom"};
  return QString::fromLatin1(kCaptions[feature]);
}

// Makes a row control's object name from the feature's name and a suffix. The suffix matters
// beyond lookups: TipForAssistiveTools recognises padlocks by names that end in "_Lock".
QString Name(int feature, const char* suffix) {
  // The length is passed along with the pointer, so the conversion does not depend on a
  // terminating zero behind the name.
  return QString::fromUtf8(model::FeatureName(feature).data(),
                           static_cast<int>(model::FeatureName(feature).size())) +
         QString::fromLatin1(suffix);
}

// A lock of a row: a flat button with the open or closed padlock; Tab reaches it and Space
// toggles it.
QToolButton* LockButton(QWidget* parent, const QString& name, QRect where) {
  // Icon, tip and the "tag" property describe the same state and start as unlocked with tag 0.
  // Code that changes one of them has to change the others too.
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(where);
  b->setAutoRaise(true);
  b->setIcon(IconFor(AppIcon::Unlocked));
  b->setIconSize(QSize(14, 14));
  b->setToolTip(QString::fromLatin1(kUnlockedHint));
  b->setProperty("tag", 0);
  return b;
}

// Makes a picture button without text. Its tip is therefore its only wording, and
// BuildFormControls later hands it to assistive tools as the button's name. The fixed size means
// that callers outside a layout need only move it.
QToolButton* ToolButton(QWidget* parent, const char* name, AppIcon icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(IconFor(icon));
  b->setIconSize(QSize(18, 18));
  b->setAutoRaise(true);
  b->setToolTip(QString::fromUtf8(hint));
  b->setFixedSize(28, 26);
  return b;
}

// `name` may be null for callers that set a composed object name afterwards, as the value labels
// do. An empty `where` is allowed for labels that are placed later.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect where) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(where);
  return l;
}

// A caption the user may rename: drawn cut with "…" when the name is longer than its place.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, QRect where) {
  auto* l = new CaptionLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(where);
  return l;
}

// The largest size, down from `font`'s own in quarter points and no smaller than `smallest`,
// at which `text` is at most `width` wide. Text grows almost in proportion to its size, and
// hinting tends to make small sizes a little wider: the first size measured is the quarter point
// at or below the proportional size, and the search goes down from there. Each size measured
// loads a font, so the sizes above it are not tried; at worst the text is a quarter point
// smaller than it could be.
qreal FittingSize(QFont font, const QString& text, int width, qreal smallest) {
  // Worked on point sizes, so `font` must have one; Qt reports -1 for a font that was set in
  // pixels.
  const qreal largest = font.pointSizeF();
  const int advance = QFontMetrics(font).horizontalAdvance(text);
  // Text that fits already, or a font already at the limit, keeps its size and costs a single
  // measurement.
  if (advance <= width || largest <= smallest) return largest;
  // The step that first reaches `smallest` is as far as it goes.
  const qreal lowest = largest - std::ceil((largest - smallest) * 4) * 0.25;
  // A negative width counts as 0, which makes the proportional size 0; the lower limit in the next
  // step then decides.
  const qreal proportional = largest * std::max(width, 0) / advance;
  // Example: 9 points, text 200 wide, room for 150, smallest 6.5. The proportional size is 9 * 150
  // / 200 = 6.75, nine quarter steps below 9, so the search starts at 6.75 and goes to 6.5 if
  // hinting makes that too wide.
  qreal size = std::max(largest - std::ceil((largest - proportional) * 4) * 0.25, lowest);
  // Changes the local copy of the font, which was passed by value, so the caller's font stays as
  // it was.
  auto fits = [&](qreal candidate) {
    font.setPointSizeF(candidate);
    return QFontMetrics(font).horizontalAdvance(text) <= width;
  };
  while (size > smallest && !fits(size)) size -= 0.25;
  // At the lower limit the loop ends without asking whether the text fits, so the result can still
  // be too wide for its place.
  return size;
}

// The largest size up to `base` at which the header text fits its column.
void FitHeaderText(QLabel* label, const QFont& base) {
  // Starts from `base` and not from the label's present font, so a header that was shrunk for a
  // narrow column grows again when PlaceValueColumn gives it more room.
  QFont f = base;
  f.setPointSizeF(FittingSize(base, label->text(), label->width() - 2, 5.5));
  label->setFont(f);
}

// Shrinks a caption's font until its text, drawn bold as unlocked rows are, fits `width`.
void FitBoldText(QLabel* label, int width) {
  // Measures in bold but gives the label its own weight back with the size found. The caption then
  // still fits when it is turned bold later.
  QFont f = label->font();
  QFont bold = f;
  bold.setBold(true);
  const qreal size = FittingSize(bold, label->text(), width, 6.5);
  // Leaves the font untouched when no shrinking was needed, so the label does not get a size of
  // its own without reason.
  if (size != bold.pointSizeF()) f.setPointSizeF(size);
  label->setFont(f);
}

// Text a shade softer than the theme's own, mixed from the theme's colours so that a dark theme
// stays readable: `share` of the text colour, the rest of the background.
void SoftenText(QWidget* w, qreal share) {
  // The mix is computed once from the palette at the time of the call and stored in the widget, so
  // it does not follow later colour changes by itself. The disabled colours are not touched.
  QPalette p = w->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor text = p.color(group, QPalette::WindowText);
    const QColor back = p.color(group, QPalette::Window);
    // With share 0.624, black text on a background of 240 becomes 240 * 0.376 = 90.24, rounded to
    // 90, in each channel.
    auto mix = [share](int a, int b) { return qRound(a * share + b * (1 - share)); };
    p.setColor(group, QPalette::WindowText,
               QColor(mix(text.red(), back.red()), mix(text.green(), back.green()),
                      mix(text.blue(), back.blue())));
  }
  w->setPalette(p);
}

// Buttons that show only a picture are named for assistive tools by their tip, and stay so
// when the tip changes. A row's padlock is named after its row; its tip, which says whether it
// is locked, is its description.
class TipForAssistiveTools : public QObject {
 public:
  using QObject::QObject;
  // Copies the present tip at once and then watches for changes; with the filter alone, the button
  // would have no name until its tip changed for the first time.
  void Apply(QAbstractButton* button) {
    Follow(button);
    button->installEventFilter(this);
  }

 protected:
  // Qt sends ToolTipChange after the new tip is stored, so Follow reads the new text. Setting the
  // accessible texts does not change the tip, so this cannot call itself again.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange)
      if (auto* button = qobject_cast<QAbstractButton*>(watched)) Follow(button);
    // The button still has to see the event itself, hence false for every event.
    return false;
  }

 private:
  // For a padlock the tip goes to the description, because its changing text tells the state and
  // would be a poor name. The object name must be set before this runs, since the choice depends
  // on its ending.
  static void Follow(QAbstractButton* button) {
    if (button->objectName().endsWith(QLatin1String("_Lock")))
      button->setAccessibleDescription(button->toolTip());
    else
      button->setAccessibleName(button->toolTip());
  }
};

// Returns a copy `by` points smaller; `f` needs a point size for the subtraction to mean anything.
QFont Smaller(const QFont& f, qreal by) {
  QFont s = f;
  s.setPointSizeF(f.pointSizeF() - by);
  return s;
}

// Fills the left group, a stretch, and the right group of monitor, refresh and tray buttons. The
// stretch takes the spare width, so the right group stays at the window's edge. BuildSortControls
// later inserts its button here and sets the Tab order of the finished bar.
void BuildTopBar(FormControls& c) {
  c.TopBar = new QWidget(c.Form);
  c.TopBar->setObjectName("TopBar");
  c.TopBar->setGeometry(6, 4, kContentWidth, 28);
  c.TopBarLayout = new QHBoxLayout(c.TopBar);
  c.TopBarLayout->setContentsMargins(0, 0, 0, 0);
  c.TopBarLayout->setSpacing(2);
  c.UndoButton = ToolButton(c.TopBar, "UndoButton", AppIcon::Undo, "UNDO (Ctrl-Z works too)");
  c.RedoButton = ToolButton(c.TopBar, "RedoButton", AppIcon::Redo, "REDO (Ctrl-Shift-Z works too)");
  c.LogButton = ToolButton(c.TopBar, "LogButton", AppIcon::Log, "Show Log");
  c.HotkeyButton =
      ToolButton(c.TopBar, "HotkeyButton", AppIcon::Options, "Options and Hotkey settings");
  c.profilesFolderButton = ToolButton(c.TopBar, kProfilesFolderButtonObjectName,
                                      AppIcon::ProfilesFolder, "Open profiles folder");
  c.monitorButton = ToolButton(
      c.TopBar, kMonitorButtonObjectName, AppIcon::Monitor,
      "Lumora refresh 10x/second to see what other apps do with cam(s). Controls disabled in this "
      "mode. ");
  // Checkable, so that the button itself can stay pressed and show that the mode is on; the
  // preview and force buttons work the same way.
  c.monitorButton->setCheckable(true);
  c.RefreshButton = ToolButton(c.TopBar, "RefreshButton", AppIcon::Refresh,
                               "Refresh camera list and all camera's current settings");
  c.TopBarLayout->addWidget(c.UndoButton);
  c.TopBarLayout->addWidget(c.RedoButton);
  c.TopBarLayout->addSpacing(8);
  c.TopBarLayout->addWidget(c.LogButton);
  c.TopBarLayout->addWidget(c.HotkeyButton);
  c.TopBarLayout->addWidget(c.profilesFolderButton);
  // Created after the refresh button but added to the left group. The order of the addWidget calls
  // decides what is seen, not the order of creation.
  c.previewButton = ToolButton(c.TopBar, kPreviewButtonObjectName, AppIcon::Preview,
                               "Show the camera's live picture in a window of its own");
  c.previewButton->setCheckable(true);
  c.TopBarLayout->addWidget(c.previewButton);
  c.TopBarLayout->addStretch(1);
  c.TopBarLayout->addWidget(c.monitorButton);
  c.TopBarLayout->addWidget(c.RefreshButton);
  c.trayButton = ToolButton(c.TopBar, kTrayButtonObjectName, AppIcon::SendToTray,
                            "Send Lumora to system tray");
  c.TopBarLayout->addWidget(c.trayButton);
}

// Builds the camera bar and, as a separate child of the window, the message for an empty camera
// list. The message lies in the area of ClassicPanel, which is made later and is therefore stacked
// above it.
void BuildCameraList(FormControls& c) {
  c.cameraBar = new QWidget(c.Form);
  c.cameraBar->setObjectName(kCameraBarObjectName);
  c.cameraBar->setGeometry(6, 36, kContentWidth, 28);
  auto* caption = Label(c.cameraBar, "CameraCaption", "Camera", QRect(0, 0, 56, 28));
  caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  c.ComboBoxCameras = new QComboBox(c.cameraBar);
  c.ComboBoxCameras->setObjectName("ComboBoxCameras");
  // Takes what the caption leaves: 443 - 58 = 385 pixels. PlaceForSize repeats this with the real
  // width, so the 58 has to be the same in both places.
  c.ComboBoxCameras->setGeometry(58, 1, kContentWidth - 58, 26);
  c.ComboBoxCameras->setToolTip("Choose camera - be aware: all UNDO history will be erased");

  c.NocamsLabel =
      Label(c.Form, "NocamsLabel", "No cameras found", QRect(6, 220, kContentWidth, 40));
  c.NocamsLabel->setAlignment(Qt::AlignCenter);
  QFont big = c.NocamsLabel->font();
  big.setPointSizeF(big.pointSizeF() + 5);
  big.setBold(true);
  c.NocamsLabel->setFont(big);
  SoftenText(c.NocamsLabel, 0.552);
}

// Needs c.ClassicPanel. The coordinates just fill the design width: four buttons of 28 pixels run
// from 152 to 264, the name field from 272 to 412, and the last button from 415 to 443. A wider
// window stretches the bar but leaves its contents where they are.
void BuildProfileBar(FormControls& c) {
  c.profileBar = new QWidget(c.ClassicPanel);
  c.profileBar->setObjectName(kProfileBarObjectName);
  c.profileBar->setGeometry(0, 0, kContentWidth, 44);
  const QFont small = Smaller(c.Form->font(), 1);
  Label(c.profileBar, "ProfilesCaption", "Load an existing profile", QRect(0, 0, 200, 15))
      ->setFont(small);
  c.ComboBoxProfiles = new QComboBox(c.profileBar);
  c.ComboBoxProfiles->setObjectName("ComboBoxProfiles");
  c.ComboBoxProfiles->setGeometry(0, 16, 148, 26);
  c.ComboBoxProfiles->setToolTip(
      "To make a profile autostart, press the \"Options & Hotkeys\" button");
  c.loadProfileButton = ToolButton(c.profileBar, kLoadProfileButtonObjectName, AppIcon::OpenProfile,
                                   "Load current profile");
  c.loadProfileButton->move(152, 16);
  c.SaveProfileButton_classic =
      ToolButton(c.profileBar, "SaveProfileButton_classic", AppIcon::SaveProfile,
                 "Save current settings to active profile");
  c.SaveProfileButton_classic->move(180, 16);
  c.DeleteProfileButton_classic = ToolButton(c.profileBar, "DeleteProfileButton_classic",
                                             AppIcon::DeleteProfile, "Delete current profile");
  c.DeleteProfileButton_classic->move(208, 16);
  c.forceButton = ToolButton(c.profileBar, kForceButtonObjectName, AppIcon::Force,
                             "Experimental: Force current profile repeatedly");
  c.forceButton->setCheckable(true);
  c.forceButton->move(236, 16);
  Label(c.profileBar, "SaveAsCaption", "Save as name", QRect(272, 0, 130, 15))->setFont(small);
  c.profileNameEdit = new QLineEdit(c.profileBar);
  c.profileNameEdit->setObjectName(kProfileNameEditObjectName);
  c.profileNameEdit->setGeometry(272, 16, 140, 26);
  c.saveAsNewButton = ToolButton(c.profileBar, kSaveAsNewButtonObjectName, AppIcon::SaveProfileAs,
                                 "Save as new profile");
  c.saveAsNewButton->move(415, 16);
}

// Builds the column headers, the scroll area and one row per feature, then lets PlaceValueColumn
// place the trackbars and values. These start with empty rectangles because their positions depend
// on each other.
void BuildRows(FormControls& c) {
  c.rowsPanel = new QWidget(c.ClassicPanel);
  c.rowsPanel->setObjectName(kRowsPanelObjectName);
  // Comes to 18 + 17 * 22 = 392 pixels in height. The literal 50 and 18 equal kRowsTop and
  // kRowsHeaderHeight, which PlaceForSize uses for the final place.
  c.rowsPanel->setGeometry(0, 50, kContentWidth, 18 + model::kRowFeatureCount * kRowHeight);

  // Header line over the columns; "Auto" and "Lock" centred over their own column each.
  auto* header = new QWidget(c.rowsPanel);
  header->setObjectName("RowsHeader");
  header->setGeometry(0, 0, kContentWidth, 18);
  c.HeaderFont = Smaller(c.Form->font(), 1.5);
  const struct {
    const char* name;
    const char* text;
    QRect where;
    Qt::Alignment align;
    // Where to store the label for later placing, or null when nothing needs to reach it through
    // the record. SizeFollower finds the auto and lock headers by object name instead.
    QLabel** handle;
  } columns[] = {
      {"SettingHeader", "Setting", QRect(kCaptionX, 0, 100, 18), Qt::AlignLeft, nullptr},
      {"MoveHeader", "Move, wheel, arrows - Ctrl & wheel = 50 steps", QRect(), Qt::AlignHCenter,
       &c.MoveHeader},
      {"ValueHeader", "Value", QRect(), Qt::AlignLeft, &c.ValueHeader},
      {"AutoHeader", "Auto", QRect(kAutoX - 6, 0, 30, 18), Qt::AlignHCenter, nullptr},
      {"LockHeader", "Lock", QRect(kLockX - 9, 0, 32, 18), Qt::AlignHCenter, nullptr},
  };
  // The rectangles in the table centre the last two headers on their controls: "Auto" spans 382 to
  // 412 around 397, the middle of the checkbox at 388, and "Lock" is centred on 430, the middle of
  // the padlock at 421.
  for (const auto& col : columns) {
    auto* l = Label(header, col.name, QString::fromUtf8(col.text), col.where);
    l->setAlignment(col.align | Qt::AlignVCenter);
    SoftenText(l, 0.624);
    // The move and value columns are fitted once they are placed.
    if (!col.where.isEmpty()) FitHeaderText(l, c.HeaderFont);
    // MoveHeader and ValueHeader must be stored before PlaceValueColumn runs at the end of this
    // function, since it sets their geometry.
    if (col.handle) *col.handle = l;
  }

  // The rows scroll when the window is too short for all of them.
  c.RowsScroll = new QScrollArea(c.rowsPanel);
  c.RowsScroll->setObjectName("RowsScroll");
  c.RowsScroll->setFrameShape(QFrame::NoFrame);
  c.RowsScroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the rows' controls, not the area
  c.RowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area gives RowsArea the width of its viewport but no less than its minimum height.
  // When the vertical scroll bar appears the viewport gets narrower, and the resize of RowsArea
  // moves the columns out of its way.
  c.RowsScroll->setWidgetResizable(true);
  c.RowsScroll->setGeometry(0, kRowsHeaderHeight, kContentWidth,
                            model::kRowFeatureCount * kRowHeight);
  c.RowsScroll->viewport()->setAutoFillBackground(false);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  c.RowsArea = new QWidget;
  c.RowsArea->setObjectName("RowsArea");
  c.RowsArea->setMinimumHeight(model::kRowFeatureCount * kRowHeight);
  c.RowsScroll->setWidget(c.RowsArea);
  // Has to come after setWidget, which turns the background filling on; set earlier, it would be
  // undone.
  c.RowsArea->setAutoFillBackground(false);
  // PlaceValueColumn reads this width at the end of the function, so it must be set before any
  // layout pass has happened.
  c.RowsArea->resize(kContentWidth, model::kRowFeatureCount * kRowHeight);

  // Element 0 of Rows stays empty, so a feature number is also the index. Rows start in feature
  // order: feature 3 lies at (3 - 1) * 22 = 44.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    SettingsRow& r = c.Rows[f];
    r.Layout = new QWidget(c.RowsArea);
    r.Layout->setObjectName(Name(f, "Layout_Classic"));
    r.Layout->setGeometry(0, (f - 1) * kRowHeight, kContentWidth, kRowHeight);
    r.Label = Caption(r.Layout, Name(f, "Label_classic"), DesignCaption(f),
                      QRect(kCaptionX, 0, kTrackBarX - kCaptionX - 2, kRowHeight));
    r.Label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    r.TrackBar = new QSlider(Qt::Horizontal, r.Layout);
    r.TrackBar->setObjectName(Name(f, "TrackBar_Classic"));
    // Click or Tab focus: the wheel moves a trackbar only while it has the focus.
    r.TrackBar->setFocusPolicy(Qt::StrongFocus);
    // Exposure, feature 5, starts with a long sample value; -11 stands for 2 to the power of -11,
    // which is 1/2048 of a second. The empty rectangle is filled in by PlaceValueColumn.
    r.Value = Label(r.Layout, nullptr, f == 5 ? "-11 (1/2048 s)" : "0", QRect());
    r.Value->setObjectName(Name(f, "_Value_classic"));
    r.Value->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    r.Auto = new QCheckBox(r.Layout);
    r.Auto->setObjectName(Name(f, "_Auto_classic"));
    r.Auto->setGeometry(kAutoX, 2, 18, 18);
    // Centred in the row: (22 - 18) / 2 = 2 pixels from the top. It starts 2 pixels left of
    // kLockX, an offset that SizeFollower repeats when it moves the lock.
    r.Lock = LockButton(r.Layout, Name(f, "_Lock"),
                        QRect(kLockX - 2, (kRowHeight - kLockSize) / 2, kLockSize, kLockSize));
  }
  PlaceValueColumn(c, kDesignValueWidth);
}

// Two groups side by side in one frame: power line from 2 to 226 and low light from 230 to 441.
// Both keep their width when the window grows; PlaceForSize widens just the frame around them.
void BuildStrip(FormControls& c) {
  // Comes to 50 + 18 + 374 + 6 = 448, the same place that PlaceForSize computes from the bottom
  // for a panel 530 high.
  const int top = 50 + 18 + model::kRowFeatureCount * kRowHeight + 6;
  c.powerLineLowLightStrip = new QFrame(c.ClassicPanel);
  c.powerLineLowLightStrip->setObjectName(kPowerLineLowLightStripObjectName);
  c.powerLineLowLightStrip->setGeometry(0, top, kContentWidth, 30);
  // The cast holds because the object was created as a QFrame just above; it has to change if that
  // type does.
  static_cast<QFrame*>(c.powerLineLowLightStrip)->setFrameShape(QFrame::StyledPanel);

  c.FrequencyMasterLayout = new QWidget(c.powerLineLowLightStrip);
  c.FrequencyMasterLayout->setObjectName("FrequencyMasterLayout");
  c.FrequencyMasterLayout->setGeometry(2, 2, 224, 26);
  c.FrequencyLabel_classic = Caption(c.FrequencyMasterLayout, "FrequencyLabel_classic",
                                     "PowerLine Frequency", QRect(4, 0, 136, 26));
  // Two pixels less than the caption's width of 136, so that bold text does not touch its edge.
  FitBoldText(c.FrequencyLabel_classic, 134);
  c.powerLineChoice = new QComboBox(c.FrequencyMasterLayout);
  c.powerLineChoice->setObjectName(kPowerLineChoiceObjectName);
  c.powerLineChoice->addItems({"50 Hz", "60 Hz"});
  c.powerLineChoice->setGeometry(140, 1, 64, 24);
  c.Frequency_Lock =
      LockButton(c.FrequencyMasterLayout, "Frequency_Lock", QRect(206, 4, kLockSize, kLockSize));

  c.LowLightMasterLayout = new QWidget(c.powerLineLowLightStrip);
  c.LowLightMasterLayout->setObjectName("LowLightMasterLayout");
  c.LowLightMasterLayout->setGeometry(230, 2, 211, 26);
  c.LowLightCompensationLabel_classic =
      Caption(c.LowLightMasterLayout, "LowLightCompensationLabel_classic", "Low Light Compensation",
              QRect(0, 0, 192, 26));
  // Leaves room for the checkbox, which lies from 2 to 20 over the caption. The text then has 192
  // - 24 = 168 pixels, the width it is fitted to below.
  c.LowLightCompensationLabel_classic->setIndent(22);
  FitBoldText(c.LowLightCompensationLabel_classic, 192 - 24);
  // Over the caption's indent, beside it rather than inside it: a caption labels its sibling.
  c.LowLightCompensation_Classic = new QCheckBox(c.LowLightMasterLayout);
  c.LowLightCompensation_Classic->setObjectName("LowLightCompensation_Classic");
  c.LowLightCompensation_Classic->setGeometry(2, 4, 18, 18);
  c.LowLightCompensation_Lock = LockButton(c.LowLightMasterLayout, "LowLightCompensation_Lock",
                                           QRect(192, 4, kLockSize, kLockSize));
}

// Places the row of buttons at 448 + 34 = 482 in ClassicPanel. The status line belongs to the
// window instead and gets no geometry here; PlaceForSize gives it one. Made after ClassicPanel, it
// lies above that panel's lower edge, which it overlaps.
void BuildToolButtons(FormControls& c) {
  const int top = 50 + 18 + model::kRowFeatureCount * kRowHeight + 6 + 34;
  c.toolButtonsStrip = new QWidget(c.ClassicPanel);
  c.toolButtonsStrip->setObjectName(kToolButtonsStripObjectName);
  c.toolButtonsStrip->setGeometry(0, top, kContentWidth, 28);
  c.toolButtonsLayout = new QHBoxLayout(c.toolButtonsStrip);
  c.toolButtonsLayout->setContentsMargins(0, 0, 0, 0);
  c.toolButtonsLayout->setSpacing(6);
  c.factoryDefaultsButton =
      new QPushButton(IconFor(AppIcon::FactoryDefaults), "Factory defaults", c.toolButtonsStrip);
  c.factoryDefaultsButton->setObjectName(kFactoryDefaultsButtonObjectName);
  c.factoryDefaultsButton->setToolTip("Set camera's factory defaults");
  c.SystemDialogBtn =
      new QPushButton(IconFor(AppIcon::DriverSettings), "Driver settings", c.toolButtonsStrip);
  c.SystemDialogBtn->setObjectName("SystemDialogBtn");
  c.SystemDialogBtn->setToolTip("Start standard camera system dialog");
  c.toolButtonsLayout->addWidget(c.factoryDefaultsButton);
  c.toolButtonsLayout->addWidget(c.SystemDialogBtn);
  c.toolButtonsLayout->addStretch(1);
  // The status line has the window's whole width below the buttons; it shows while the rows
  // are hidden too (no camera, the start).
  c.StreamDeckMessage = new StatusLine(c.Form);
  c.StreamDeckMessage->setObjectName("StreamDeckMessage");
  SoftenText(c.StreamDeckMessage, 0.624);
}

// The sort button joins the tool bar after the options button; the sorting panel waits above
// the profile bar, which it covers while sorting.
void BuildSortControls(FormControls& c) {
  // Needs the finished tool bar, ClassicPanel and the rows, so it runs after the functions that
  // make them.
  c.SortTrackbarsButton = ToolButton(c.TopBar, "SortTrackbarsButton", AppIcon::SortRows,
                                     "Customize sort order of trackbars");
  // The position is looked up, so it stays right when buttons are added before the options button.
  // At present that button is item 4, counting the spacing, and the sort button becomes item 5.
  c.TopBarLayout->insertWidget(c.TopBarLayout->indexOf(c.HotkeyButton) + 1, c.SortTrackbarsButton);
  // Tab reaches the tool bar's buttons as they are drawn, not in the order they were made.
  QWidget* previous = nullptr;
  // Runs after the insertion so that the sort button is part of the chain. Each button is linked
  // to the one before it.
  for (int i = 0; i < c.TopBarLayout->count(); ++i) {
    QWidget* button = c.TopBarLayout->itemAt(i)->widget();
    // Spacings and the stretch are layout items without a widget and must not break the chain.
    if (!button) continue;
    if (previous) QWidget::setTabOrder(previous, button);
    previous = button;
  }

  c.MovecontrolPanel = new QFrame(c.ClassicPanel);
  c.MovecontrolPanel->setObjectName("MovecontrolPanel");
  // Starts just above ClassicPanel's upper edge, where the parent clips it. It is made after the
  // profile bar, so it covers the bar once it is moved down.
  c.MovecontrolPanel->setGeometry(0, -kSortPanelHeight, kContentWidth, kSortPanelHeight);
  c.MovecontrolPanel->setFrameShape(QFrame::StyledPanel);
  c.MovecontrolPanel->setAutoFillBackground(true);
  c.MovecontrolPanel->hide();
  auto* title = Label(c.MovecontrolPanel, "MovecontrolLabel", "Customize sort order of trackbars",
                      QRect(8, 2, kContentWidth - 16, 16));
  QFont bold = Smaller(c.Form->font(), 1);
  bold.setBold(true);
  title->setFont(bold);
  auto* buttons = new QWidget(c.MovecontrolPanel);
  buttons->setObjectName("MovecontrolButtons");
  buttons->setGeometry(6, 19, kContentWidth - 12, 28);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  c.MoveUpButton = ToolButton(buttons, "MoveUpButton", AppIcon::MoveRowUp,
                              "Move Up (mouse wheel, drag & drop works too)");
  c.MoveDownButton = ToolButton(buttons, "MoveDownButton", AppIcon::MoveRowDown,
                                "Move Down (mouse wheel, drag & drop works too)");
  // The table pairs each pointer in the record with its name, text and hint, so that the loop
  // below can create all three buttons the same way.
  const struct {
    QPushButton** handle;
    const char* name;
    const char* text;
    const char* hint;
  } pushButtons[] = {
      {&c.standardOrderButton, kStandardOrderButtonObjectName, "Standard order",
       "Lumora standard order of trackbars"},
      {&c.savedOrderButton, kSavedOrderButtonObjectName, "Your order",
       "Your customized order of trackbars"},
      {&c.endSortingButton, kEndSortingButtonObjectName, "End sorting", "End sorting"},
  };
  for (const auto& b : pushButtons) {
    *b.handle = new QPushButton(QString::fromLatin1(b.text), buttons);
    (*b.handle)->setObjectName(QString::fromLatin1(b.name));
    (*b.handle)->setToolTip(QString::fromLatin1(b.hint));
  }
  row->addWidget(c.MoveUpButton);
  row->addWidget(c.MoveDownButton);
  row->addSpacing(8);
  row->addWidget(c.standardOrderButton);
  row->addWidget(c.savedOrderButton);
  row->addStretch(1);
  row->addWidget(c.endSortingButton);

  // The frame fills the selected row, draws over its controls and lets clicks through to it; the
  // dots at its left edge are the handle to drag it by. While sorting the row itself holds the
  // keyboard focus, so Tab walks the rows.
  c.FocusRectangle = new SortMark(SortMark::Kind::SelectedRow, c.Rows[2].Layout);
  // The mark was made after the row's own controls, which puts it above them in the stacking
  // order.
  c.FocusRectangle->setObjectName("FocusRectangle");
  c.FocusRectangle->setGeometry(0, 0, kContentWidth, kRowHeight);
  c.FocusRectangle->hide();

  // Child of RowsArea and not of a row, so it can be drawn between two rows and scrolls with them.
  // Made after the rows, it lies above them.
  c.RowDropIndicator = new SortMark(SortMark::Kind::DropLine, c.RowsArea);
  c.RowDropIndicator->setObjectName("RowDropIndicator");
  c.RowDropIndicator->setGeometry(0, 0, kContentWidth, 3);
  c.RowDropIndicator->hide();
}

// Builds the message panel, centred for the design width: (455 - 383) / 2 = 36. PlaceForSize keeps
// it centred but changes neither its size nor its height above the bottom of the window's content.
// The text of Infolabel is left for the caller to set.
void BuildInfoPanel(FormControls& c) {
  c.InfoPanel = new QFrame(c.Form);
  c.InfoPanel->setObjectName("InfoPanel");
  c.InfoPanel->setGeometry(36, 170, 383, 210);
  c.InfoPanel->setFrameShape(QFrame::StyledPanel);
  c.InfoPanel->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(c.InfoPanel);
  v->setContentsMargins(16, 14, 16, 12);
  v->setSpacing(8);
  c.Infolabel = new QLabel(c.InfoPanel);
  c.Infolabel->setObjectName("Infolabel");
  c.Infolabel->setWordWrap(true);
  c.TagwellURL = new QLabel("<a href=\"#\">Get info about Tagwell</a>", c.InfoPanel);
  c.TagwellURL->setObjectName("TagwellURL");
  c.TagwellURL->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Linux has no Tagwell to point to: the camera list tells twins apart by their position.
  c.TagwellURL->hide();
  c.NoInitMessageCheckBox = new QCheckBox("Don't show this again", c.InfoPanel);
  c.NoInitMessageCheckBox->setObjectName("NoInitMessageCheckBox");
  auto* buttons = new QHBoxLayout;
  c.supportButton = new QPushButton("Support", c.InfoPanel);
  c.supportButton->setObjectName(kSupportButtonObjectName);
  c.supportButton->setToolTip("Support");
  c.infoOkButton = new QPushButton("OK", c.InfoPanel);
  c.infoOkButton->setObjectName(kInfoOkButtonObjectName);
  c.infoOkButton->setDefault(true);
  buttons->addWidget(c.supportButton);
  buttons->addStretch(1);
  buttons->addWidget(c.infoOkButton);
  // The message takes the spare height, so the checkbox and buttons stay at the panel's lower
  // edge.
  v->addWidget(c.Infolabel, 1);
  v->addWidget(c.TagwellURL);
  v->addWidget(c.NoInitMessageCheckBox);
  v->addLayout(buttons);
}

// Covers everything from y 36 down. The tool bar ends at 32 and stays free, which matters because
// the text sends the user to its Refresh button.
void BuildDisablePanel(FormControls& c) {
  c.DisablePanel = new QFrame(c.Form);
  c.DisablePanel->setObjectName("DisablePanel");
  c.DisablePanel->setGeometry(0, 36, c.Form->width(), c.Form->height() - 36);
  c.DisablePanel->setAutoFillBackground(true);
  auto* v = new QVBoxLayout(c.DisablePanel);
  v->setContentsMargins(40, 0, 40, 0);
  v->addStretch(1);
  auto* first = new QLabel(
      "The camera you're trying to reach is no longer available. Klick the Refresh button above "
      "to continue.",
      c.DisablePanel);
  first->setObjectName("DisableLabel1");
  first->setWordWrap(true);
  first->setAlignment(Qt::AlignCenter);
  QFont bold = first->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() + 1);
  first->setFont(bold);
  auto* second = new QLabel(
      "If you choose \"Refresh cams on USB event\" on the options panel, Lumora will detect when "
      "a USB camera is plugged in or out and refresh the camera list automatically. ",
      c.DisablePanel);
  second->setObjectName("DisableLabel2");
  second->setWordWrap(true);
  second->setAlignment(Qt::AlignCenter);
  v->addWidget(first);
  v->addSpacing(12);
  v->addWidget(second);
  // Against the stretch of 1 above, this puts a third of the free height over the text and two
  // thirds below it.
  v->addStretch(2);
}

// Makes a checkbox for the options panel. Without a hint no tip is set at all.
QCheckBox* Option(QWidget* parent, const char* name, const char* text, const char* hint = nullptr) {
  auto* b = new QCheckBox(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (hint) b->setToolTip(QString::fromUtf8(hint));
  return b;
}

// The layer over the pair list where a hotkey is chosen: modifiers, key, assign or cancel.
void BuildKeyChooser(FormControls& c) {
  // Needs the final design width of OptionsExtensionArea. The frame is not added to that area's
  // layout, so the layout does not move it and it can lie over the list; PlaceForSize adjusts its
  // width.
  c.hotkeySelector = new QFrame(c.OptionsExtensionArea);
  c.hotkeySelector->setObjectName(kHotkeySelectorObjectName);
  c.hotkeySelector->setFrameShape(QFrame::StyledPanel);
  c.hotkeySelector->setAutoFillBackground(true);
  c.hotkeySelector->setGeometry(40, 60, c.OptionsExtensionArea->width() - 80, 120);
  auto* v = new QVBoxLayout(c.hotkeySelector);
  c.hotkeySelectorEntry = new QLabel(c.hotkeySelector);
  c.hotkeySelectorEntry->setObjectName(kHotkeySelectorEntryObjectName);
  QFont bold = c.hotkeySelectorEntry->font();
  bold.setBold(true);
  c.hotkeySelectorEntry->setFont(bold);
  auto* keys = new QHBoxLayout;
  c.hotkeyCtrlBox = new QCheckBox("Ctrl", c.hotkeySelector);
  c.hotkeyCtrlBox->setObjectName(kHotkeyCtrlBoxObjectName);
  c.hotkeyAltBox = new QCheckBox("Alt", c.hotkeySelector);
  c.hotkeyAltBox->setObjectName(kHotkeyAltBoxObjectName);
  c.hotkeyKeyChooser = new QComboBox(c.hotkeySelector);
  // The list of keys is left empty here and has to be filled before the chooser is used.
  c.hotkeyKeyChooser->setObjectName(kHotkeyKeyChooserObjectName);
  c.hotkeyKeyChooser->setMaxVisibleItems(16);
  keys->addWidget(c.hotkeyCtrlBox);
  keys->addWidget(new QLabel("+", c.hotkeySelector));
  keys->addWidget(c.hotkeyAltBox);
  keys->addWidget(new QLabel("+", c.hotkeySelector));
  keys->addWidget(c.hotkeyKeyChooser, 1);
  auto* buttons = new QHBoxLayout;
  c.assignHotkeyButton = new QPushButton("Assign hotkey", c.hotkeySelector);
  c.assignHotkeyButton->setObjectName(kAssignHotkeyButtonObjectName);
  c.assignHotkeyButton->setDefault(true);
  c.cancelHotkeyButton = new QPushButton("Cancel", c.hotkeySelector);
  c.cancelHotkeyButton->setObjectName(kCancelHotkeyButtonObjectName);
  buttons->addStretch(1);
  buttons->addWidget(c.assignHotkeyButton);
  buttons->addWidget(c.cancelHotkeyButton);
  v->addWidget(c.hotkeySelectorEntry);
  v->addLayout(keys);
  v->addLayout(buttons);
  c.hotkeySelector->hide();
}

// The camera/profile pairs that carry the autoload marks (and, with their own room, hotkeys).
void BuildPairList(FormControls& c) {
  // Runs once OptionsExtensionArea has its geometry, because BuildKeyChooser derives a width from
  // it.
  auto* v = new QVBoxLayout(c.OptionsExtensionArea);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto* header =
      new QLabel("Global Hotkeys & Autostart for cams and their profiles", c.OptionsExtensionArea);
  header->setObjectName("PairListHeader");
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  auto* hint = new QLabel(
      "Assign a hotkey per profile and/or make one profile per cam load automatically when "
      "Lumora starts - use right mouse button:",
      c.OptionsExtensionArea);
  hint->setObjectName("PairListHint");
  hint->setWordWrap(true);
  c.pairList = new QListWidget(c.OptionsExtensionArea);
  c.pairList->setObjectName(kPairListObjectName);
  // With this policy the list emits customContextMenuRequested and opens nothing by itself;
  // pairListMenu appears when the receiver of that signal shows it.
  c.pairList->setContextMenuPolicy(Qt::CustomContextMenu);
  c.pairList->setSelectionMode(QAbstractItemView::SingleSelection);
  c.pairListMenu = new QMenu(c.pairList);
  c.pairListMenu->setObjectName(kPairListMenuObjectName);
  c.assignHotkeyAction = c.pairListMenu->addAction("Assign Hotkey");
  c.assignHotkeyAction->setObjectName(kAssignHotkeyActionObjectName);
  c.removeHotkeyAction = c.pairListMenu->addAction("Remove Hotkey");
  c.removeHotkeyAction->setObjectName(kRemoveHotkeyActionObjectName);
  c.pairListMenu->addSeparator();
  c.makeAutostartAction = c.pairListMenu->addAction("Make this profile autostart");
  c.makeAutostartAction->setObjectName(kMakeAutostartActionObjectName);
  c.removeAutostartAction = c.pairListMenu->addAction("Remove autostart from profile");
  c.removeAutostartAction->setObjectName(kRemoveAutostartActionObjectName);
  // Hidden and outside the layout, so it takes no space; it serves as storage for a text.
  c.hotkeyHolder = new QLineEdit(c.OptionsExtensionArea);
  c.hotkeyHolder->setObjectName(kHotkeyHolderObjectName);
  c.hotkeyHolder->hide();
  c.deleteHotkeyButton = new QPushButton("Delete", c.OptionsExtensionArea);
  c.deleteHotkeyButton->setObjectName(kDeleteHotkeyButtonObjectName);
  c.deleteHotkeyButton->setToolTip("DEL key will do the same");
  auto* heading = new QHBoxLayout;
  heading->addWidget(hint, 1);
  heading->addWidget(c.deleteHotkeyButton, 0, Qt::AlignBottom);
  v->addWidget(header);
  v->addLayout(heading);
  v->addWidget(c.pairList, 1);
  // Called last so that the chooser is stacked above the list and the headings it covers.
  BuildKeyChooser(c);
}

// Builds the options in two blocks below the title: a body from 40 to 290 with the checkboxes, and
// the extension area from 296 to 10 pixels above the panel's lower edge with the pair list.
void BuildOptionsPanel(FormControls& c) {
  c.HotkeyPanel = new QFrame(c.Form);
  c.HotkeyPanel->setObjectName("HotkeyPanel");
  // Starts 650 pixels above the window's upper edge and hidden. PlaceForSize changes its size but
  // not its position, so a resize does not disturb where the panel stands.
  c.HotkeyPanel->setGeometry(0, -650, c.Form->width(), c.Form->height());
  c.HotkeyPanel->setAutoFillBackground(true);
  c.HotkeyPanel->setFrameShape(QFrame::StyledPanel);
  c.HotkeyPanel->hide();
  auto* title = Label(c.HotkeyPanel, "OptionsTitle", "Options & Hotkeys", QRect(16, 10, 300, 24));
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() + 1);
  title->setFont(bold);
  c.closeOptionsButton =
      ToolButton(c.HotkeyPanel, kCloseOptionsButtonObjectName, AppIcon::Close, "Close");
  // The button is 28 wide, so 38 leaves 10 pixels to the right edge; PlaceForSize uses the same
  // number.
  c.closeOptionsButton->move(c.Form->width() - 38, 8);

  auto* body = new QWidget(c.HotkeyPanel);
  body->setObjectName("OptionsBody");
  body->setGeometry(16, 40, c.Form->width() - 32, 250);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  c.TrackingCheckBox =
      Option(body, "TrackingCheckBox", "Tracking",
             "Tracking: make changes to cam settings during sliding the trackbars. "
             "Tracking off only makes a change when you release the mouse button. "
             "Recommended if you encounter performance problems.");
  v->addWidget(c.TrackingCheckBox);
  auto* smooth = new QHBoxLayout;
  // Has no text of its own; SmoothingLabel next to it carries the words. With no tip either, it is
  // passed over by the naming of picture buttons in BuildFormControls.
  c.SmoothPTZCheckBox = Option(body, "SmoothPTZCheckBox", "");
  c.SmoothingLabel = new QLabel("Pan Tilt Zoom Roll Slowdown", body);
  c.SmoothingLabel->setObjectName("SmoothingLabel");
  c.SmoothingTrackBar = new QSlider(Qt::Horizontal, body);
  c.SmoothingTrackBar->setObjectName("SmoothingTrackBar");
  c.SmoothingTrackBar->setRange(0, 128);
  c.SmoothingTrackBar->setSingleStep(1);
  c.SmoothingTrackBar->setFocusPolicy(Qt::StrongFocus);
  c.SmoothingLabelValue = new QLabel("0 ms", body);
  c.SmoothingLabelValue->setObjectName("SmoothingLabelValue");
  c.SmoothingLabelValue->setMinimumWidth(48);
  smooth->addWidget(c.SmoothPTZCheckBox);
  smooth->addWidget(c.SmoothingLabel);
  smooth->addWidget(c.SmoothingTrackBar, 1);
  smooth->addWidget(c.SmoothingLabelValue);
  v->addLayout(smooth);
  v->addSpacing(6);
  c.StartWithWindowsCheckBox =
      Option(body, "StartWithWindowsCheckBox", platform::kStartWithSystemLabel);
  c.StartIntoTrayCheckBox = Option(body, "StartIntoTrayCheckBox", "Hide in tray after start");
  c.SendToTrayOnExitCheckBox =
      Option(body, "SendToTrayOnExitCheckBox", "Never exit: send to tray instead");
  c.MonitorUSBCheckBox = Option(body, "MonitorUSBCheckBox", "Refresh cams on USB event");
  c.AutoloadingCheckbox =
      Option(body, "AutoloadingCheckbox", "Autoload profiles at startup or refresh",
             "Activate autoload: choose one profile per camera to be loaded automatically at next "
             "start or refresh");
  c.ShowLogAfterAutoloadCheckBox =
      Option(body, "ShowLogAfterAutoloadCheckBox", "Show log after Autoload",
             "At Lumora start time, show the log after profiles have been loaded with Autoload");
  for (QCheckBox* b : {c.StartWithWindowsCheckBox, c.StartIntoTrayCheckBox,
                       c.SendToTrayOnExitCheckBox, c.MonitorUSBCheckBox})
    v->addWidget(b);
  v->addSpacing(6);
  v->addWidget(c.AutoloadingCheckbox);
  v->addWidget(c.ShowLogAfterAutoloadCheckBox);
  v->addStretch(1);

  c.OptionsExtensionArea = new QWidget(c.HotkeyPanel);
  c.OptionsExtensionArea->setObjectName("OptionsExtensionArea");
  c.OptionsExtensionArea->setGeometry(16, 296, c.Form->width() - 32, c.Form->height() - 306);
  // Needs the geometry set just above, since the key chooser takes its width from this area.
  BuildPairList(c);
}

// Builds a floating panel with a title strip 25 pixels high above the text. PlaceForSize does not
// touch it, so it keeps its size and place when the window changes.
void BuildLogPanel(FormControls& c) {
  c.LogPanel = new QFrame(c.Form);
  c.LogPanel->setObjectName("LogPanel");
  c.LogPanel->setGeometry(22, 96, 403, 299);
  c.LogPanel->setFrameShape(QFrame::StyledPanel);
  c.LogPanel->setAutoFillBackground(true);
  // Children without a cursor of their own inherit this one, which is why the close button and the
  // text field below set theirs.
  c.LogPanel->setCursor(Qt::SizeAllCursor);
  auto* title = Label(c.LogPanel, "LogTitle", "Log", QRect(8, 0, 300, 25));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  // Mouse presses on the title go through to the panel, so the whole strip acts as one surface.
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  c.closeLogButton = ToolButton(c.LogPanel, kCloseLogButtonObjectName, AppIcon::Close, "Close");
  // Replaces ToolButton's 28 by 26, which would not fit the title strip: at y 3 with height 20 the
  // button ends at 23, above the text that starts at 25.
  c.closeLogButton->setFixedSize(22, 20);
  c.closeLogButton->move(403 - 26, 3);
  c.closeLogButton->setCursor(Qt::ArrowCursor);
  c.LogMemo = new QPlainTextEdit(c.LogPanel);
  c.LogMemo->setObjectName("LogMemo");
  c.LogMemo->setGeometry(5, 25, 403 - 10, 299 - 30);
  c.LogMemo->setReadOnly(true);
  c.LogMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  c.LogMemo->setCursor(Qt::IBeamCursor);
  QFont f = c.LogMemo->font();
  f.setPointSize(8);
  c.LogMemo->setFont(f);
}

}  // namespace

// Places trackbars, values and their two headers from the right edge inwards. With rows 443 wide
// and a width of 82, the column ends at 384 and starts at 302, and the trackbars get 302 - 4 - 112
// = 186. With rows 500 wide the trackbars get 243. Needs BuildRows to have filled the rows and
// both headers.
void PlaceValueColumn(FormControls& c, int width) {
  const int rowWidth = c.RowsArea->width();
  const int valueRight = rowWidth - kAutoFromRight - 4;
  const int widest = valueRight - kColumnGap - kTrackBarX - kMinTrackBarWidth;
  // The upper limit is raised to the design width when the rows are too narrow, because std::clamp
  // must not get a lower limit above its upper one. For rows 300 wide `widest` is 25, and the
  // result is 82.
  width = std::clamp(width, kDesignValueWidth, std::max(kDesignValueWidth, widest));
  const int valueX = valueRight - width;
  // The value header stands for all the rows, since everything here follows from the same two
  // numbers. Anything that moves the header elsewhere would defeat this test. Fitting the headers
  // loads fonts, which makes skipping worthwhile.
  if (c.ValueHeader && c.ValueHeader->width() == width && c.ValueHeader->x() == valueX)
    return;  // placed already
  const int trackBarWidth = valueX - kColumnGap - kTrackBarX;
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    SettingsRow& r = c.Rows[f];
    r.TrackBar->setGeometry(kTrackBarX, 1, trackBarWidth, kRowHeight - 2);
    r.Value->setGeometry(valueX, 0, width, kRowHeight);
  }
  c.MoveHeader->setGeometry(kTrackBarX, 0, trackBarWidth, 18);
  // The font depends on the label's width, so the geometry has to be set first.
  FitHeaderText(c.MoveHeader, c.HeaderFont);
  c.ValueHeader->setGeometry(valueX, 0, width, 18);
  FitHeaderText(c.ValueHeader, c.HeaderFont);
}

// Places the parts that depend on the window's size; row columns are left to SizeFollower. At 455
// by 604 it gives back the design: content 443 wide, panel 530 high, strip at 448 and room for all
// 17 rows.
void PlaceForSize(FormControls& c, QSize size) {
  const int w = size.width() - 12;  // less the side margins
  const int h = size.height();
  c.TopBar->setGeometry(6, 4, w, 28);
  c.cameraBar->setGeometry(6, 36, w, 28);
  c.ComboBoxCameras->setGeometry(58, 1, w - 58, 26);
  c.NocamsLabel->setGeometry(6, 220, w, 40);

  // The panel starts at 70 and ends 4 pixels above the window's lower edge.
  const int panelHeight = h - 74;
  c.ClassicPanel->setGeometry(6, 70, w, panelHeight);
  c.profileBar->resize(w, c.profileBar->height());
  c.MovecontrolPanel->resize(w, c.MovecontrolPanel->height());
  // Found by the object name given in BuildSortControls. If the two strings differ, the lookup
  // returns null and the buttons silently keep their old width.
  if (auto* buttons = c.MovecontrolPanel->findChild<QWidget*>("MovecontrolButtons"))
    buttons->resize(w - 12, buttons->height());
  const int stripTop = panelHeight - kStripFromBottom;
  // The rows get what is left between the profile bar and the strip, less a gap of 6. At a panel
  // height of 530 that is 448 - 6 - 50 = 392.
  c.rowsPanel->setGeometry(0, kRowsTop, w, stripTop - 6 - kRowsTop);
  if (auto* header = c.rowsPanel->findChild<QWidget*>("RowsHeader"))
    header->resize(w, kRowsHeaderHeight);
  // Reads the height that rowsPanel was given just before. Resizing the scroll area also resizes
  // RowsArea, and that event starts the placing of the columns.
  c.RowsScroll->setGeometry(0, kRowsHeaderHeight, w, c.rowsPanel->height() - kRowsHeaderHeight);
  c.powerLineLowLightStrip->setGeometry(0, stripTop, w, 30);
  c.toolButtonsStrip->setGeometry(0, panelHeight - kButtonsFromBottom, w, 28);
  // Ends one pixel above the window's lower edge: at a height of 604 it runs from 581 to 603, just
  // below the buttons, which end at 580.
  c.StreamDeckMessage->setGeometry(6, h - kStatusFromBottom, w, kStatusFromBottom - 1);

  c.InfoPanel->move((size.width() - c.InfoPanel->width()) / 2, c.InfoPanel->y());
  c.DisablePanel->setGeometry(0, 36, size.width(), h - 36);
  c.HotkeyPanel->resize(size);
  c.closeOptionsButton->move(size.width() - 38, 8);
  if (auto* body = c.HotkeyPanel->findChild<QWidget*>("OptionsBody"))
    body->resize(size.width() - 32, body->height());
  c.OptionsExtensionArea->setGeometry(16, 296, size.width() - 32, h - 306);
  // Must follow the line that sizes OptionsExtensionArea, as it reads the new width; 80 leaves 40
  // pixels on both sides.
  c.hotkeySelector->resize(c.OptionsExtensionArea->width() - 80, c.hotkeySelector->height());
}

namespace {

// Follows the window's size and the rows' width: everything is placed again for the new size;
// the rows' columns keep their distance from the right edge.
class SizeFollower : public QObject {
 public:
  // Copies the record, so the pointers that the placing functions use must be set by then.
  // Pointers assigned to the original afterwards do not reach this copy.
  SizeFollower(QObject* parent, const FormControls& c) : QObject(parent), c_(c) {}

 protected:
  // Tells the two watched widgets apart by pointer. Their size is already the new one when the
  // event arrives, so it can be read directly. Returning false lets the widget handle its own
  // resize as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    if (watched == c_.Form) PlaceForSize(c_, c_.Form->size());
    if (watched == c_.RowsArea) PlaceRowColumns();
    return false;
  }

 private:
  // Moves the controls at the right edge first and then has PlaceValueColumn share out the rest.
  // For rows 500 wide the checkbox goes to 445 and the lock to 478. The vertical positions are
  // kept.
  void PlaceRowColumns() {
    const int w = c_.RowsArea->width();
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      SettingsRow& r = c_.Rows[f];
      r.Layout->resize(w, kRowHeight);
      r.Auto->move(w - kAutoFromRight, r.Auto->y());
      r.Lock->move(w - kLockFromRight - 2, r.Lock->y());
    }
    // The offsets of 6 and 9 are the ones BuildRows used, so the headers stay centred over their
    // controls.
    if (auto* header = c_.rowsPanel->findChild<QWidget*>("RowsHeader")) {
      if (auto* autoHeader = header->findChild<QWidget*>("AutoHeader"))
        autoHeader->move(w - kAutoFromRight - 6, 0);
      if (auto* lockHeader = header->findChild<QWidget*>("LockHeader"))
        lockHeader->move(w - kLockFromRight - 9, 0);
    }
    c_.FocusRectangle->resize(w, kRowHeight);
    c_.RowDropIndicator->resize(w, c_.RowDropIndicator->height());
    // Passes the present width on, so a column widened for long values stays wide when the window
    // changes, within the limits for the new row width.
    PlaceValueColumn(c_, c_.ValueHeader->width());
  }

  FormControls c_;
};

}  // namespace

// Creates everything in a fixed order: tool bar and camera list, the panel with the rows, then the
// panels that must lie above them. After that come the helpers that need all controls to exist.
// `form` should have its design size already, because several builders read its width and height.
FormControls BuildFormControls(QWidget* form) {
  FormControls c;
  c.Form = form;
  BuildTopBar(c);
  BuildCameraList(c);

  c.ClassicPanel = new QWidget(form);
  c.ClassicPanel->setObjectName("ClassicPanel");
  c.ClassicPanel->setGeometry(6, 70, kContentWidth, form->height() - 74);
  BuildProfileBar(c);
  BuildRows(c);
  BuildStrip(c);
  BuildToolButtons(c);
  BuildSortControls(c);

  BuildInfoPanel(c);
  BuildDisablePanel(c);
  BuildOptionsPanel(c);
  BuildLogPanel(c);
  // A panel built later (when first shown) joins them the same way when it is made.
  c.Panels = new CoveringPanels(form);
  c.Panels->Watch(c.InfoPanel, c.infoOkButton);
  c.Panels->Watch(c.DisablePanel);
  c.Panels->Watch(c.HotkeyPanel, c.TrackingCheckBox);
  c.Panels->Watch(c.LogPanel, c.LogMemo);

  // Drop-downs that switch the camera, load a profile or write the camera take the wheel only
  // with the focus, like the trackbars.
  auto* wheelGuard = new WheelGuard(form);
  for (QComboBox* box : {c.ComboBoxCameras, c.ComboBoxProfiles, c.powerLineChoice})
    wheelGuard->Guard(box);

  auto* tips = new TipForAssistiveTools(form);
  // Reaches just the buttons that exist now, so one made later has to be handed to `tips` by
  // whoever makes it. Buttons with text already have a name, and those without a tip have nothing
  // to offer.
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
    if (button->text().isEmpty() && !button->toolTip().isEmpty()) tips->Apply(button);
  LinkCaptionsToTheirControls(c);
  NameRowControls(c);

  // Made after the builders because it copies `c`. The two pictures set below are missing from its
  // copy, which is fine as no placing function uses them. Being a child of the window, it lives as
  // long as the window does.
  auto* sizeFollower = new SizeFollower(form, c);
  form->installEventFilter(sizeFollower);
  c.RowsArea->installEventFilter(sizeFollower);
  // The filters are installed first, so that the resize of RowsArea that this call causes is seen
  // and the columns follow. Qt holds back resize events of widgets that are not visible yet and
  // sends them when they are shown.
  PlaceForSize(c, form->size());

  // The two hidden labels are never seen; they hold the padlock pictures at 14 by 14, the icon
  // size of the lock buttons.
  c.UnlockedImage = new QLabel(form);
  c.UnlockedImage->setObjectName("UnlockedImage");
  c.UnlockedImage->setPixmap(IconFor(AppIcon::Unlocked).pixmap(14, 14));
  c.UnlockedImage->hide();
  c.LockedImage = new QLabel(form);
  c.LockedImage->setObjectName("LockedImage");
  c.LockedImage->setPixmap(IconFor(AppIcon::Locked).pixmap(14, 14));
  c.LockedImage->hide();
  return c;
}

}  // namespace lumora::desktop
