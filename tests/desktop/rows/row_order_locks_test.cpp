// Row order, sorting mode, locks and captions as a person uses them: clicks, keys, wheel notches
// and drags on the offscreen window, answers through the presenter, and what the settings file
// keeps per camera across a restart.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "desktop/widgets/caption_label.h"
#include "model/feature_table.h"
#include "profiles/files/ini_file.h"
#include "window_fixture.h"

using lumora::model::Feature;

namespace lumora::testing {
namespace {

constexpr const char* kDemoCamera = "Lumora Demo PTZ Camera";
constexpr const char* kIntegratedCamera = "Integrated Camera";  // camera 3: four features

const std::vector<std::string> kStandardOrder = {
    "Brightness", "Contrast",    "Hue",          "Saturation",
    "Sharpness",  "Gamma",       "WhiteBalance", "BacklightCompensation",
    "Gain",       "ColorEnable", "Zoom",         "Focus",
    "Exposure",   "Iris",        "Pan",          "Tilt",
    "Roll"};
const std::vector<std::string> kFeatureTableOrder = {"BacklightCompensation",
                                                     "Brightness",
                                                     "ColorEnable",
                                                     "Contrast",
                                                     "Exposure",
                                                     "Focus",
                                                     "Gain",
                                                     "Gamma",
                                                     "Hue",
                                                     "Iris",
                                                     "Pan",
                                                     "Roll",
                                                     "Saturation",
                                                     "Sharpness",
                                                     "Tilt",
                                                     "WhiteBalance",
                                                     "Zoom"};

class RowsFixture : public ::testing::Test {
 public:
  explicit RowsFixture(std::unique_ptr<SimCameras> sim = SimCameras::Demo()) : w(std::move(sim)) {}

  void StartWith(const std::string& settings = "") {
    if (!settings.empty()) {
      std::filesystem::create_directories(w.DataFolder());
      std::ofstream(w.DataFolder() / "Lumora.ini") << settings;
    }
    w.Start();
    w.DismissFirstStartPanel();
    w.Activate();
  }

  desktop::RowOrderLocksRoom& Order() { return w.Form().RowOrderLocks(); }
  desktop::RowsRoom& Rows() { return w.Form().Rows(); }
  profiles::IniFile Ini() { return profiles::IniFile(w.DataFolder() / "Lumora.ini"); }

  // The rows' feature names as the window shows them, top to bottom; a row placed outside the
  // rows area or on top of another one fails the test.
  std::vector<std::string> ShownOrder() {
    std::vector<std::pair<int, std::string>> rows;
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      QWidget* row = Rows().RowLayout(f);
      EXPECT_TRUE(row->isVisible()) << model::FeatureName(f);
      EXPECT_TRUE(w.Ui().RowsArea->rect().contains(row->geometry())) << model::FeatureName(f);
      rows.emplace_back(row->y(), std::string(model::FeatureName(f)));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) {
        EXPECT_GE(rows[i].first - rows[i - 1].first, 22) << rows[i].second;
      }
      names.push_back(rows[i].second);
    }
    return names;
  }

  // A key as the keyboard delivers it: to whatever has the focus.
  void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }
  void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
  void ClickRow(int feature) { Click(Rows().Caption(feature)); }
  void StartSorting() {
    Click(w.Ui().SortTrackbarsButton);
    ASSERT_TRUE(Order().Sorting());
  }

  // A right click on `control` (the menu request a window system makes of it), then the entry
  // `entry` of the menu that opened.
  void CaptionMenu(QWidget* control, const char* entry) {
    const QPoint at(4, control->height() / 2);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &rightClick);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    EXPECT_EQ(menu->objectName().toStdString(), desktop::kCaptionMenuObjectName);
    for (QAction* action : menu->actions()) {
      if (action->text() != entry) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
    FAIL() << "no entry " << entry;
  }

  WindowFixture w;
};

// --- Order -------------------------------------------------------------------------------------

using RowOrder = RowsFixture;

TEST_F(RowOrder, ANewCameraShowsTheStandardOrderAndSavesNothing) {
  StartWith();
  EXPECT_EQ(ShownOrder(), kStandardOrder);
  EXPECT_TRUE(Ini().ReadSectionKeys(kDemoCamera).empty());
}

TEST_F(RowOrder, TabGoesFromRowToRowAsTheyAreShown) {
  StartWith();
  w.Ui().Row(Feature::Brightness).Lock->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Rows().TrackBar(Feature::Contrast));  // not Color Enable's
}

struct BadOrderCase {
  const char* name;
  const char* keys;  // lines of the camera's section; the other SortOrder keys are 1 to 17
  int replaced;      // the feature whose key the line replaces (0: none)
};

void PrintTo(const BadOrderCase& c, std::ostream* os) {
  *os << c.name;
}

class BadOrderKeys : public RowsFixture, public ::testing::WithParamInterface<BadOrderCase> {};

// The keys of a valid custom order (the feature-table order) with one of them replaced.
std::string OrderSection(const BadOrderCase& c) {
  std::string text = std::string("[") + kDemoCamera + "]\r\n";
  for (int f = 1; f <= model::kRowFeatureCount; ++f)
    if (f != c.replaced)
      text += std::string(model::FeatureName(f)) + "SortOrder=" + std::to_string(f) + "\r\n";
  return text + c.keys;
}

TEST_P(BadOrderKeys, GiveTheStandardOrderWithEveryRowInSight) {
  StartWith(OrderSection(GetParam()));
  EXPECT_EQ(ShownOrder(), kStandardOrder);
}

INSTANTIATE_TEST_SUITE_P(
    RowOrder, BadOrderKeys,
    ::testing::Values(BadOrderCase{"OneKeyMissing", "", Feature::Zoom},
                      BadOrderCase{"AGap", "ZoomSortOrder=18\r\n", Feature::Zoom},
                      BadOrderCase{"ADuplicate", "ZoomSortOrder=3\r\n", Feature::Zoom},
                      BadOrderCase{"Zero", "ZoomSortOrder=0\r\n", Feature::Zoom},
                      BadOrderCase{"Negative", "ZoomSortOrder=-4\r\n", Feature::Zoom},
                      BadOrderCase{"Huge", "ZoomSortOrder=2147483647\r\n", Feature::Zoom},
                      BadOrderCase{"NotANumber", "ZoomSortOrder=last\r\n", Feature::Zoom}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RowOrder, AValidOrderWrittenByHandIsShownAsWritten) {
  StartWith(OrderSection({"", "ZoomSortOrder=17\r\n", Feature::Zoom}));
  EXPECT_EQ(ShownOrder(), kFeatureTableOrder);
}

// --- Sorting mode ------------------------------------------------------------------------------

using Sorting = RowsFixture;

TEST_F(Sorting, DisablesWhatEditsTheCameraAndGivesItAllBackAtTheEnd) {
  StartWith();
  w.Ui().ComboBoxCameras->setCurrentIndex(3);  // a camera with faded rows
  ASSERT_LT(Rows().RowOpacity(Feature::Gain), 1.0);
  StartSorting();
  EXPECT_TRUE(w.Ui().FocusRectangle->isVisible());
  EXPECT_EQ(w.Ui().FocusRectangle->parentWidget(), Rows().RowLayout(Feature::Brightness));
  EXPECT_FALSE(w.Ui().powerLineLowLightStrip->isEnabled());
  EXPECT_FALSE(w.Ui().profileBar->isEnabled());
  EXPECT_EQ(Rows().RowOpacity(Feature::Gain), 1.0);
  for (int f : {Feature::Brightness, Feature::Contrast}) {
    EXPECT_FALSE(Rows().TrackBar(f)->isEnabled());
    EXPECT_FALSE(w.Ui().Row(f).Lock->isEnabled());
  }
  // A rebuild while sorting (another program's change, an undo) keeps the rows still.
  Rows().CreateUI("test");
  EXPECT_FALSE(Rows().TrackBar(Feature::Brightness)->isEnabled());
  EXPECT_EQ(Rows().RowOpacity(Feature::Gain), 1.0);

  Press(Qt::Key_Escape);
  EXPECT_FALSE(Order().Sorting());
  EXPECT_FALSE(w.Ui().FocusRectangle->isVisible());
  EXPECT_TRUE(w.Ui().powerLineLowLightStrip->isEnabled());
  EXPECT_TRUE(w.Ui().profileBar->isEnabled());
  EXPECT_LT(Rows().RowOpacity(Feature::Gain), 1.0);
  EXPECT_TRUE(Rows().TrackBar(Feature::Brightness)->isEnabled());
  EXPECT_TRUE(w.Ui().Row(Feature::Brightness).Lock->isEnabled());
}

TEST_F(Sorting, EndingItWhileMonitoringLeavesWhatMonitoringDisablesDisabled) {
  StartWith();
  w.Ui().monitorButton->click();
  ASSERT_FALSE(w.Ui().profileBar->isEnabled());
  StartSorting();
  Click(w.Ui().MoveDownButton);  // the panel's buttons still move the selected row
  EXPECT_EQ(ShownOrder()[1], "Brightness");
  Click(w.Ui().endSortingButton);
  EXPECT_FALSE(w.Ui().profileBar->isEnabled());
  EXPECT_FALSE(w.Ui().rowsPanel->isEnabled());
  w.Ui().monitorButton->click();
  EXPECT_TRUE(w.Ui().profileBar->isEnabled());
}

TEST_F(Sorting, TheStandardOrderButtonThenEndSortingWithoutAMoveBringsTheSavedOrderBack) {
  StartWith();
  StartSorting();
  ClickRow(Feature::Contrast);
  Click(w.Ui().MoveUpButton);  // Contrast above Brightness, saved
  std::vector<std::string> saved = kStandardOrder;
  std::swap(saved[0], saved[1]);
  ASSERT_EQ(ShownOrder(), saved);

  Click(w.Ui().standardOrderButton);
  EXPECT_EQ(ShownOrder(), kFeatureTableOrder);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "BacklightCompensationSortOrder", 0), 8);  // unsaved
  Click(w.Ui().savedOrderButton);
  EXPECT_EQ(ShownOrder(), saved);

  Click(w.Ui().standardOrderButton);
  Click(w.Ui().endSortingButton);
  EXPECT_FALSE(Order().Sorting());
  EXPECT_EQ(ShownOrder(), saved);
}

TEST_F(Sorting, RollMovedDownStaysLastAndAllSeventeenKeysAreWritten) {
  StartWith();
  StartSorting();
  ClickRow(Feature::Roll);
  EXPECT_EQ(Order().SelectedRow(), Feature::Roll);
  EXPECT_EQ(w.Ui().FocusRectangle->parentWidget(), Rows().RowLayout(Feature::Roll));
  Press(Qt::Key_Down);
  EXPECT_EQ(ShownOrder(), kStandardOrder);
  const std::vector<std::string> keys = Ini().ReadSectionKeys(kDemoCamera);
  EXPECT_EQ(keys.size(), 17u);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "RollSortOrder", 0), 17);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "BrightnessSortOrder", 0), 1);
}

struct MoveCase {
  const char* name;
  std::function<void(RowsFixture&)> act;  // one move of the selected row, Brightness
  int expectedPlace;                      // where Brightness ends, 0-based
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class MovingTheSelectedRow : public RowsFixture, public ::testing::WithParamInterface<MoveCase> {
 public:
  void Act() { GetParam().act(*this); }
};

TEST_P(MovingTheSelectedRow, SwapsItWithItsNeighbourAndSaves) {
  StartWith();
  StartSorting();
  ClickRow(Feature::Contrast);
  ClickRow(Feature::Brightness);
  Act();
  const std::vector<std::string> shown = ShownOrder();
  EXPECT_EQ(shown[GetParam().expectedPlace], "Brightness");
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "BrightnessSortOrder", 0), GetParam().expectedPlace + 1);
  EXPECT_TRUE(Order().Sorting());
  EXPECT_FALSE(Rows().TrackBar(Feature::Brightness)->isEnabled());  // a move edits no camera value
}

INSTANTIATE_TEST_SUITE_P(
    Sorting, MovingTheSelectedRow,
    ::testing::Values(
        MoveCase{"DownKey", [](RowsFixture& f) { f.Press(Qt::Key_Down); }, 1},
        MoveCase{"UpKeyAtTheTop", [](RowsFixture& f) { f.Press(Qt::Key_Up); }, 0},
        MoveCase{"DownButton", [](RowsFixture& f) { f.Click(f.w.Ui().MoveDownButton); }, 1},
        MoveCase{"WheelTowardsTheUserOverAnotherRow",
                 [](RowsFixture& f) { WheelNotchOver(f.Rows().TrackBar(Feature::Gamma), -120); },
                 1},
        MoveCase{"WheelAwayOverTheCameraList",
                 [](RowsFixture& f) {
                   f.Press(Qt::Key_Down);
                   WheelNotchOver(f.w.Ui().ComboBoxCameras, 120);
                 },
                 0}),
    [](const auto& test) { return std::string(test.param.name); });

// What a person sees of the marks: the selected row's frame and handle, and the line where a
// dragged row would land, all in the sorting colour over the window's own pixels.
TEST_F(Sorting, TheSelectedRowAndWhereADraggedRowLandsAreDrawnInTheSortingColour) {
  StartWith();
  StartSorting();
  auto shown = [this](QWidget* mark, QPoint at) {
    const QImage window = w.Form().grab().toImage();
    return window.pixelColor(mark->mapTo(&w.Form(), at));
  };
  auto sortColoured = [](const QColor& c) {
    return std::abs(c.red() - 0xf3) < 40 && std::abs(c.green() - 0x75) < 40 && c.blue() < 60;
  };
  QFrame* frame = w.Ui().FocusRectangle;
  ASSERT_TRUE(frame->isVisible());
  const int middle = frame->height() / 2;
  EXPECT_TRUE(sortColoured(shown(frame, QPoint(0, middle)))) << "left border";
  EXPECT_TRUE(sortColoured(shown(frame, QPoint(frame->width() - 1, middle)))) << "right border";
  EXPECT_TRUE(sortColoured(shown(frame, QPoint(frame->width() / 2, 0)))) << "top border";
  EXPECT_TRUE(sortColoured(shown(frame, QPoint(3, 11)))) << "the handle's middle dot";
  EXPECT_FALSE(sortColoured(shown(frame, QPoint(3, 9)))) << "between the handle's dots";

  QWidget* from = Rows().Caption(Feature::Contrast);
  QWidget* onto = Rows().Caption(Feature::Gamma);
  const QPoint start(20, from->height() / 2);
  QTest::mousePress(from, Qt::LeftButton, {}, start);
  QTest::mouseMove(from, start + QPoint(0, 8));
  const QPoint target = from->mapFromGlobal(onto->mapToGlobal(QPoint(20, onto->height() / 2 + 3)));
  QTest::mouseMove(from, target);
  QFrame* line = w.Ui().RowDropIndicator;
  ASSERT_TRUE(line->isVisible());
  EXPECT_TRUE(sortColoured(shown(line, QPoint(line->width() - 10, 1))));
  QTest::mouseRelease(from, Qt::LeftButton, {}, target);
}

TEST_F(Sorting, DraggingARowOntoAnotherShowsWhereItLandsAndPutsItThere) {
  StartWith();
  StartSorting();
  // Contrast (2nd) dragged onto Gamma (6th) lands in Gamma's place; Gamma moves up one.
  QWidget* from = Rows().Caption(Feature::Contrast);
  QWidget* onto = Rows().Caption(Feature::Gamma);
  const QPoint start(20, from->height() / 2);
  QTest::mousePress(from, Qt::LeftButton, {}, start);
  QTest::mouseMove(from, start + QPoint(0, 8));
  const QPoint target = from->mapFromGlobal(onto->mapToGlobal(QPoint(20, onto->height() / 2 + 3)));
  QTest::mouseMove(from, target);
  ASSERT_TRUE(w.Ui().RowDropIndicator->isVisible());
  const int line = w.Ui().RowDropIndicator->geometry().center().y();
  EXPECT_NEAR(line, Rows().RowLayout(Feature::Gamma)->geometry().bottom(), 3);
  EXPECT_EQ(ShownOrder(), kStandardOrder);  // nothing moves before the drop
  QTest::mouseRelease(from, Qt::LeftButton, {}, target);

  EXPECT_FALSE(w.Ui().RowDropIndicator->isVisible());
  EXPECT_EQ(ShownOrder(), (std::vector<std::string>{
                              "Brightness", "Hue", "Saturation", "Sharpness", "Gamma", "Contrast",
                              "WhiteBalance", "BacklightCompensation", "Gain", "ColorEnable",
                              "Zoom", "Focus", "Exposure", "Iris", "Pan", "Tilt", "Roll"}));
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "ContrastSortOrder", 0), 6);
  EXPECT_EQ(Order().SelectedRow(), Feature::Contrast);
}

TEST_F(Sorting, TheKeyboardAloneStartsItWalksTheRowsWithTabAndMovesOne) {
  StartWith();
  w.Ui().SortTrackbarsButton->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Space);
  ASSERT_TRUE(Order().Sorting());
  EXPECT_EQ(QApplication::focusWidget(), Rows().RowLayout(Feature::Brightness));
  Press(Qt::Key_Tab);  // past Brightness's greyed controls to the next row shown
  EXPECT_EQ(Order().SelectedRow(), Feature::Contrast);
  EXPECT_EQ(w.Ui().FocusRectangle->parentWidget(), Rows().RowLayout(Feature::Contrast));
  Press(Qt::Key_Down);
  EXPECT_EQ(ShownOrder()[2], "Contrast");
  Press(Qt::Key_Backtab);  // Tab follows the rows as shown: Hue is now second
  EXPECT_EQ(Order().SelectedRow(), Feature::Hue);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(Order().Sorting());
  EXPECT_EQ(QApplication::focusWidget(), w.Ui().SortTrackbarsButton);
}

TEST_F(Sorting, OutsideSortingModeADragMovesNoRow) {
  StartWith();
  QWidget* from = Rows().Caption(Feature::Contrast);
  QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 10));
  QTest::mouseMove(from, QPoint(20, 100));
  QTest::mouseRelease(from, Qt::LeftButton, {}, QPoint(20, 100));
  EXPECT_EQ(ShownOrder(), kStandardOrder);
  EXPECT_FALSE(w.Ui().RowDropIndicator->isVisible());
}

TEST_F(Sorting, AnUnwritableSettingsFileIsToldOnceAndLeftAsItWas) {
  const std::string binary("[\0\x01\x02", 4);
  StartWith(binary);
  StartSorting();
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  EXPECT_EQ(ShownOrder()[2], "Brightness");  // the rows still move
  ASSERT_EQ(w.messages.messages.size(), 1u);
  EXPECT_EQ(w.messages.messages[0].rfind("The settings file could not be written", 0), 0u)
      << w.messages.messages[0];
  std::ifstream in(w.DataFolder() / "Lumora.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), binary);
}

// --- Locks -------------------------------------------------------------------------------------

class Locks : public RowsFixture {
 protected:
  // Exposure under manual control, so that a profile can set its value.
  static std::unique_ptr<SimCameras> ManualExposure() {
    auto sim = SimCameras::Demo();
    sim->Edit([](nlohmann::json& d) { d["cameras"][0]["cameraControl"]["Exposure"]["flags"] = 2; });
    return sim;
  }
  Locks() : RowsFixture(ManualExposure()) {}

  void ExpectLocked(int f, bool locked) {
    EXPECT_EQ(Order().Locked(f), locked) << model::FeatureName(f);
    EXPECT_EQ(Rows().TrackBar(f)->isEnabled(), !locked) << model::FeatureName(f);
    EXPECT_EQ(Rows().AutoBox(f)->isEnabled(), !locked) << model::FeatureName(f);
    EXPECT_EQ(Rows().Caption(f)->font().bold(), !locked) << model::FeatureName(f);
  }
};

TEST_F(Locks, ALockedExposureSurvivesARebuildAndAProfileLoadStillChangesIt) {
  StartWith();
  Rows().TrackBar(Feature::Exposure)->setValue(-8);
  ASSERT_TRUE(w.Form().ProfileStore().Saveprofile(0, "Evening"));
  Rows().TrackBar(Feature::Exposure)->setValue(-4);

  Click(w.Ui().Row(Feature::Exposure).Lock);
  ExpectLocked(Feature::Exposure, true);
  ExpectLocked(Feature::Gain, false);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "Exposure_Lock", 0), 1);
  EXPECT_EQ(Ini().ReadSectionKeys(kDemoCamera).size(), 19u);

  Rows().CreateUI("test");
  ExpectLocked(Feature::Exposure, true);
  // The lock guards against the hand: the wheel and the arrow keys leave the value alone.
  Rows().TrackBar(Feature::Exposure)->setFocus();
  WheelNotchOver(Rows().TrackBar(Feature::Exposure));
  EXPECT_EQ(w.SimValue(0, "cameraControl", "Exposure"), -4);

  ASSERT_TRUE(w.Form().ProfileStore().Loadprofile(0, "Evening"));
  Rows().CreateUI("Loadprofile");
  EXPECT_EQ(w.SimValue(0, "cameraControl", "Exposure"), -8);
  EXPECT_EQ(Rows().TrackBar(Feature::Exposure)->value(), -8);
  ExpectLocked(Feature::Exposure, true);

  Click(w.Ui().Row(Feature::Exposure).Lock);
  ExpectLocked(Feature::Exposure, false);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "Exposure_Lock", 1), 0);
}

TEST_F(Locks, TheLockOfARowTheCameraLacksDoesNothing) {
  StartWith();
  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  ASSERT_LT(Rows().RowOpacity(Feature::Gain), 1.0);
  Click(w.Ui().Row(Feature::Gain).Lock);
  EXPECT_FALSE(Order().Locked(Feature::Gain));
  EXPECT_TRUE(Ini().ReadSectionKeys(kIntegratedCamera).empty());
}

TEST_F(Locks, TheKeyboardReachesALockAndTheStripsLocksHoldTheirControls) {
  StartWith();
  QWidget* lock = w.Ui().Row(Feature::Brightness).Lock;
  lock->setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Space);
  ExpectLocked(Feature::Brightness, true);

  Click(w.Ui().Frequency_Lock);
  Click(w.Ui().LowLightCompensation_Lock);
  EXPECT_FALSE(w.Ui().powerLineChoice->isEnabled());
  EXPECT_FALSE(w.Ui().FrequencyLabel_classic->font().bold());
  EXPECT_FALSE(w.Ui().LowLightCompensation_Classic->isEnabled());
  EXPECT_FALSE(w.Ui().LowLightCompensationLabel_classic->font().bold());
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "Frequency_Lock", 0), 1);
  EXPECT_EQ(Ini().ReadInteger(kDemoCamera, "LowLightCompensation_Lock", 0), 1);
  // The locked drop-down cannot be changed by the wheel either.
  WheelNotchOver(w.Ui().powerLineChoice);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "PowerLineFrequency"), 1);
}

// --- Per camera, across a restart ---------------------------------------------------------------

TEST_F(RowOrder, TwoCamerasKeepTheirOwnOrderAndLocksAcrossARestart) {
  StartWith();
  StartSorting();
  ClickRow(Feature::Brightness);
  Press(Qt::Key_Down);  // demo camera: Contrast first
  Press(Qt::Key_Escape);
  Click(w.Ui().Row(Feature::Gain).Lock);

  w.Ui().ComboBoxCameras->setCurrentIndex(3);
  EXPECT_EQ(ShownOrder(), kStandardOrder);
  EXPECT_FALSE(Order().Locked(Feature::Gain));
  StartSorting();
  ClickRow(Feature::BacklightCompensation);
  Click(w.Ui().standardOrderButton);
  Press(Qt::Key_Up);  // integrated camera: the feature-table order, saved by the move
  Press(Qt::Key_Escape);
  Click(w.Ui().Row(Feature::Contrast).Lock);
  ASSERT_TRUE(w.Close());

  w.Restart();  // back on the integrated camera, the last one used
  EXPECT_EQ(ShownOrder(), kFeatureTableOrder);
  EXPECT_TRUE(Order().Locked(Feature::Contrast));
  EXPECT_FALSE(Order().Locked(Feature::Gain));
  w.Ui().ComboBoxCameras->setCurrentIndex(0);
  std::vector<std::string> demo = kStandardOrder;
  std::swap(demo[0], demo[1]);
  EXPECT_EQ(ShownOrder(), demo);
  EXPECT_TRUE(Order().Locked(Feature::Gain));
  EXPECT_FALSE(Order().Locked(Feature::Contrast));
}

// --- Captions ----------------------------------------------------------------------------------

using Captions = RowsFixture;

TEST_F(Captions, OriginalGivesARowItsFeatureNameAndAnOptionItsOwnText) {
  StartWith();
  CaptionMenu(Rows().Caption(Feature::BacklightCompensation), "Original");
  EXPECT_EQ(Rows().Caption(Feature::BacklightCompensation)->text().toStdString(),
            "BacklightCompensation");
  EXPECT_EQ(w.Form().CaptionMenu().RenameCandidate(), "BacklightCompensationLabel_classic");
  CaptionMenu(w.Ui().LowLightCompensationLabel_classic, "Original");
  EXPECT_EQ(w.Ui().LowLightCompensationLabel_classic->text().toStdString(), "LowLightCompensation");

  w.Ui().HotkeyButton->click();
  ASSERT_TRUE(WaitUntil([&] { return w.Ui().HotkeyPanel->y() == 0; }));  // slid into sight
  w.messages.inputs = {std::string("Follow the slider")};
  CaptionMenu(w.Ui().TrackingCheckBox, "Relabel");
  ASSERT_EQ(w.Ui().TrackingCheckBox->text().toStdString(), "Follow the slider");
  CaptionMenu(w.Ui().TrackingCheckBox, "Original");
  EXPECT_EQ(w.Ui().TrackingCheckBox->text().toStdString(), "Tracking");
}

TEST_F(Captions, RelabelAsksWithTheFeatureNameAndCancelKeepsTheCaption) {
  StartWith();
  // The menu key of the keyboard reaches a row's caption from its slider.
  QWidget* bar = Rows().TrackBar(Feature::Gain);
  bar->setFocus(Qt::TabFocusReason);
  w.messages.inputs = {std::nullopt};
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            bar->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(bar, &menuKey);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_EQ(w.messages.inputBoxes.size(), 1u);
  EXPECT_EQ(w.messages.inputBoxes[0].caption, "Change label for Gain");
  EXPECT_EQ(w.messages.inputBoxes[0].prompt, "Please Enter your label");
  EXPECT_EQ(w.messages.inputBoxes[0].defaultText, "Gain");
  EXPECT_EQ(Rows().Caption(Feature::Gain)->text().toStdString(), "Gain");
}

struct CaptionCase {
  const char* name;
  std::string typed;
  std::string shown;  // the caption's text afterwards, and after a restart
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
  *os << c.name;
}

class RelabelWith : public RowsFixture, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(RelabelWith, ShowsPlainTextOnOneLineThatFitsAndKeepsItAcrossARestart) {
  StartWith();
  w.messages.inputs = {GetParam().typed};
  CaptionMenu(Rows().Caption(Feature::Brightness), "Relabel");
  auto* caption = qobject_cast<desktop::CaptionLabel*>(Rows().Caption(Feature::Brightness));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text().toStdString(), GetParam().shown);
  EXPECT_EQ(caption->textFormat(), Qt::PlainText);
  EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->ShownText()), caption->width());
  ASSERT_TRUE(w.Close());

  // One key line each: no caption spills over into lines of its own.
  EXPECT_EQ(Ini().ReadSectionKeys("language").size(), 19u);
  EXPECT_EQ(Ini().ReadString("language", "Brightness", ""), GetParam().shown);

  w.Restart();
  EXPECT_EQ(Rows().Caption(Feature::Brightness)->text().toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Captions, RelabelWith,
                         ::testing::Values(CaptionCase{"Markup", "<b>Bright</b> &amp; <i>clear</i>",
                                                       "<b>Bright</b> &amp; <i>clear</i>"},
                                           CaptionCase{"LineBreaks", "Left\r\ncamera\nbrightness",
                                                       "Left  camera brightness"},
                                           CaptionCase{"HundredsOfCharacters",
                                                       std::string(400, 'x'),
                                                       std::string(400, 'x')},
                                           CaptionCase{"Quoted", "\"Bright\"", "\"Bright\""},
                                           CaptionCase{"BlanksAround", "  Bright  ", "Bright"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::testing
