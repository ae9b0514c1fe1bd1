// What the window shows: icons from the desktop's theme by their standard names (pictures of our
// own without a theme), a header whose words stand apart, long captions cut with "…", a status
// line across the window that wraps, the Linux words where the texts name the platform, colours
// from the theme, disabled looks where nothing reacts, names for assistive tools and the icons of
// message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "desktop/program/qt_message_presenter.h"
#include "desktop/widgets/caption_label.h"
#include "desktop/widgets/sized_pictures.h"
#include "desktop/widgets/status_line.h"
#include "desktop/widgets/style_pictures.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

struct IconCase {
  const char* button;
  const char* themeName;
};

const IconCase kIcons[] = {
    {"UndoButton", "edit-undo"},
    {"RedoButton", "edit-redo"},
    {"LogButton", "text-x-generic"},
    {"HotkeyButton", "preferences-system"},
    {"RefreshButton", "view-refresh"},
    {desktop::kLoadProfileButtonObjectName, "document-open"},
    {"SaveProfileButton_classic", "document-save"},
    {desktop::kSaveAsNewButtonObjectName, "document-save-as"},
    {"DeleteProfileButton_classic", "edit-delete"},
    {desktop::kFactoryDefaultsButtonObjectName, "document-revert"},
    {"SystemDialogBtn", "document-properties"},
    {desktop::kCloseLogButtonObjectName, "window-close"},
    {"SortTrackbarsButton", "view-sort-ascending"},
    {"MoveUpButton", "go-up"},
    {"MoveDownButton", "go-down"},
    {"Brightness_Lock", "object-unlocked"},
};

QIcon IconOf(desktop::TForm1& form, const char* button) {
  QObject* o = form.FindComponent(button);
  if (auto* tool = qobject_cast<QToolButton*>(o)) return tool->icon();
  if (auto* push = qobject_cast<QPushButton*>(o)) return push->icon();
  return {};
}

// A theme of its own in a temporary folder with one picture per name; the previous theme comes
// back at the end.
class IconTheme {
 public:
  explicit IconTheme(const TempDir& dir)
      : searchPaths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()) {
    const QString root = QString::fromStdString(dir.Path()) + "/icons";
    QDir().mkpath(root + "/lumora-test/16x16/actions");
    std::ofstream(root.toStdString() + "/lumora-test/index.theme")
        << "[Icon Theme]\nName=lumora-test\nDirectories=16x16/actions\n\n"
           "[16x16/actions]\nSize=16\nType=Fixed\n";
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    for (const IconCase& c : kIcons)
      picture.save(root + "/lumora-test/16x16/actions/" + c.themeName + ".png");
    picture.save(root + "/lumora-test/16x16/actions/object-locked.png");
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName("lumora-test");
  }
  ~IconTheme() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(name_);
  }

 private:
  QStringList searchPaths_;
  QString name_;
};

TEST(WindowLooks, ButtonsShowTheDesktopThemesIconsByTheirStandardNames) {
  TempDir dir;
  IconTheme theme(dir);
  WindowFixture w(SimCameras::Demo());
  w.Start();
  for (const IconCase& c : kIcons)
    EXPECT_EQ(IconOf(w.Form(), c.button).name().toStdString(), c.themeName) << c.button;
}

TEST(WindowLooks, ALockedRowShowsTheThemesLockedPadlock) {
  TempDir dir;
  IconTheme theme(dir);
  WindowFixture w(SimCameras::Demo());
  w.Start();
  QToolButton* lock = w.Ui().Row(2).Lock;
  lock->click();
  EXPECT_EQ(lock->icon().name().toStdString(), "object-locked");
  lock->click();
  EXPECT_EQ(lock->icon().name().toStdString(), "object-unlocked");
}

TEST(WindowLooks, WithoutAThemeALockedPadlockLooksOtherThanAnOpenOne) {
  TempDir dir;
  IconTheme theme(dir);
  QIcon::setThemeName("no-such-theme");
  WindowFixture w(SimCameras::Demo());
  w.Start();
  QToolButton* lock = w.Ui().Row(2).Lock;
  const QImage open = lock->icon().pixmap(16, 16).toImage();
  lock->click();
  const QImage closed = lock->icon().pixmap(16, 16).toImage();
  EXPECT_FALSE(open.isNull());
  EXPECT_NE(open, closed);
}

TEST(WindowLooks, WithoutAThemeNoButtonBorrowsAPictureThatMeansSomethingElse) {
  TempDir dir;
  IconTheme theme(dir);
  QIcon::setThemeName("no-such-theme");
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const QStyle* style = w.Form().style();
  auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  for (const IconCase& c : kIcons) EXPECT_FALSE(IconOf(w.Form(), c.button).isNull()) << c.button;
  // The log is no list of details, a new profile no new folder.
  EXPECT_NE(picture(IconOf(w.Form(), "LogButton")),
            picture(style->standardIcon(QStyle::SP_FileDialogDetailedView)));
  EXPECT_NE(picture(IconOf(w.Form(), desktop::kSaveAsNewButtonObjectName)),
            picture(style->standardIcon(QStyle::SP_FileDialogNewFolder)));
  EXPECT_NE(picture(IconOf(w.Form(), "UndoButton")),
            picture(style->standardIcon(QStyle::SP_ArrowBack)));
}

// The style's pictures that the window reads from the style's files itself.
const QStyle::StandardPixmap kStylePictures[] = {
    QStyle::SP_BrowserReload, QStyle::SP_DialogOpenButton,  QStyle::SP_DialogSaveButton,
    QStyle::SP_TrashIcon,     QStyle::SP_DialogResetButton, QStyle::SP_ArrowUp,
    QStyle::SP_ArrowDown,     QStyle::SP_DirOpenIcon,       QStyle::SP_TitleBarCloseButton,
};

TEST(WindowLooks, TheStylesPicturesReadDirectlyAreTheStylesOwnAtEverySize) {
  const QStyle* style = QApplication::style();
  ASSERT_EQ(style->name().toLower().toStdString(), "fusion");
  for (const QStyle::StandardPixmap picture : kStylePictures) {
    const QIcon read = desktop::StylePicture(picture, style);
    const QIcon own = style->standardIcon(picture);
    EXPECT_EQ(read.availableSizes(), own.availableSizes()) << "picture " << picture;
    for (const int size : {12, 14, 16, 18, 24, 32, 36, 64, 128})
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
        EXPECT_EQ(read.pixmap(size, size, mode).toImage(), own.pixmap(size, size, mode).toImage())
            << "picture " << picture << ", " << size << " px, mode " << mode;
  }
}

// An icon of pictures made on demand picks what an icon holding all of them would, and makes
// only the picture it picks.
TEST(WindowLooks, AnIconMakesOnlyThePictureASizeNeedsAndPicksAsTheFullSetWould) {
  const std::vector<int> sides = {16, 24, 32, 64};
  auto picture = [](int side) {
    QPixmap pm(side, side);
    pm.fill(QColor::fromHsv(side * 3, 200, 200));
    return pm;
  };
  QIcon full;
  for (const int side : sides) full.addPixmap(picture(side));
  const struct {
    int asked;
    int made;  // the one picture made for it
  } cases[] = {{12, 16}, {16, 16}, {20, 24}, {24, 24}, {30, 32}, {48, 64}, {96, 64}};
  for (const auto& c : cases) {
    std::vector<int> made;
    const QIcon icon = desktop::SizedPictures(sides, [&](int side) {
      made.push_back(side);
      return picture(side);
    });
    EXPECT_EQ(icon.availableSizes(), full.availableSizes());
    EXPECT_TRUE(made.empty()) << "nothing is made before it is drawn";
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
      EXPECT_EQ(icon.pixmap(c.asked, c.asked, mode).toImage(),
                full.pixmap(c.asked, c.asked, mode).toImage())
          << c.asked << " px, mode " << mode;
    EXPECT_EQ(made, std::vector<int>{c.made}) << c.asked << " px";
  }
}

// Looking through Qt's image plugins costs the first paint a directory scan and three libraries;
// nothing the window shows at start is read through them.
TEST(WindowLooks, TheFirstPaintLoadsNoImagePlugin) {
  // No theme: every button shows a fallback picture.
  const QString themeName = QIcon::themeName();
  QIcon::setThemeName("no-such-theme");
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const bool painted = !w.Form().grab().isNull();
  QIcon::setThemeName(themeName);
  ASSERT_TRUE(painted);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    EXPECT_EQ(line.find("/imageformats/"), std::string::npos) << line;
}

TEST(WindowLooks, EveryRowsPadlockIsOneIconPaintedOnce) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const qint64 first = w.Ui().Row(1).Lock->icon().cacheKey();
  for (int f = 2; f < model::Feature::Frequency; ++f)
    EXPECT_EQ(w.Ui().Row(f).Lock->icon().cacheKey(), first) << "row " << f;
  // Drawn, it is the padlock's picture all the same.
  EXPECT_FALSE(w.Ui().Row(1).Lock->icon().pixmap(14, 14).toImage().isNull());
}

// Where the text of a header label is drawn, given its alignment.
QRect DrawnText(const QLabel* label) {
  return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                             label->fontMetrics().size(0, label->text()), label->geometry());
}

TEST(WindowLooks, TheHeaderReadsAutoAndLockAsTwoWords) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const QLabel* autoHeader = nullptr;
  const QLabel* lockHeader = nullptr;
  for (const QLabel* l : w.Ui().rowsPanel->findChildren<QLabel*>()) {
    if (l->text() == "Auto") autoHeader = l;
    if (l->text() == "Lock") lockHeader = l;
  }
  ASSERT_NE(autoHeader, nullptr);
  ASSERT_NE(lockHeader, nullptr);
  const QRect autoText = DrawnText(autoHeader);
  const QRect lockText = DrawnText(lockHeader);
  EXPECT_GE(lockText.left() - autoText.right(), autoHeader->fontMetrics().horizontalAdvance(' '));
  // Each word whole inside its label.
  EXPECT_TRUE(autoHeader->rect().contains(autoText.translated(-autoHeader->pos())));
  EXPECT_TRUE(lockHeader->rect().contains(lockText.translated(-lockHeader->pos())));
}

TEST(WindowLooks, ALongCaptionIsCutWithAnEllipsisAndKeptWhole) {
  const std::string caption = "Brightness of the left studio camera in the morning";
  WindowFixture w(SimCameras::Demo());
  std::filesystem::create_directories(w.DataFolder());
  std::ofstream(w.DataFolder() / "Lumora.ini") << "[language]\r\nBrightness=" << caption << "\r\n";
  w.Start();
  auto* label = qobject_cast<desktop::CaptionLabel*>(w.Form().Rows().Caption(2));
  ASSERT_NE(label, nullptr);
  const QString shown = label->ShownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
  EXPECT_EQ(label->text().toStdString(), caption);
  // A short caption is drawn whole.
  EXPECT_EQ(qobject_cast<desktop::CaptionLabel*>(w.Form().Rows().Caption(4))->ShownText(),
            "Contrast");

  // The settings file keeps the whole caption.
  w.Form().FormClose();
  std::ifstream ini(w.DataFolder() / "Lumora.ini");
  const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Brightness=" + caption), std::string::npos);
}

TEST(WindowLooks, TextsThatNameThePlatformSayTheLinuxThing) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  EXPECT_EQ(w.Ui().StartWithWindowsCheckBox->text().toStdString(), "Start at login");
  EXPECT_EQ(w.Ui().SystemDialogBtn->toolTip().toStdString(), "Start standard camera system dialog");

  w.Activate();
  QTest::keyClick(&w.Form(), Qt::Key_F1);
  const std::string log = w.LogText();
  const std::string example = (w.Home() / "Documents" / "myprofile.ccs").string();
  EXPECT_NE(log.find("-file:\"" + example + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("only work with the drivers that come with the kernel."), std::string::npos);
  for (const char* windowsWord : {"Windows", "DirectShow", "c:\\"})
    EXPECT_EQ(log.find(windowsWord), std::string::npos) << windowsWord;
}

// While monitoring nothing but the eye reacts, so nothing else may look as if it did; the
// slow-down's caption reads as usable whenever its box can be ticked.
TEST(WindowLooks, WhatDoesNotReactLooksDisabledAndWhatReactsDoesNot) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  EXPECT_TRUE(w.Ui().SmoothingLabel->isEnabled());  // box unticked, but it can be ticked
  w.Ui().monitorButton->click();
  EXPECT_FALSE(w.Ui().powerLineChoice->isEnabled());
  EXPECT_FALSE(w.Ui().LowLightCompensation_Classic->isEnabled());
  QComboBox* cameras = w.Ui().ComboBoxCameras;
  ASSERT_FALSE(cameras->isEnabled());
  // The closed box draws its text in the theme's disabled colour, not the entry's.
  EXPECT_EQ(cameras->palette().color(QPalette::Disabled, QPalette::ButtonText),
            QApplication::palette(cameras).color(QPalette::Disabled, QPalette::ButtonText));
  EXPECT_NE(cameras->palette().color(QPalette::Disabled, QPalette::ButtonText),
            cameras->palette().color(QPalette::Active, QPalette::ButtonText));
  w.Ui().monitorButton->click();
  EXPECT_TRUE(w.Ui().powerLineChoice->isEnabled());
}

// A dark theme: light text on a dark window. Every text the window colours itself follows it.
TEST(WindowLooks, TextColoursComeFromTheTheme) {
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(group, QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
  }
  QApplication::setPalette(dark);
  {
    WindowFixture w(SimCameras::Demo());
    w.Start();
    w.SaveNewProfile(0, "Day", 40);  // applying it sets the captions back to "black"
    const QColor text(0xee, 0xee, 0xee);
    EXPECT_EQ(w.Form().Rows().Caption(2)->palette().color(QPalette::Active, QPalette::WindowText),
              text);
    EXPECT_EQ(w.Form().CameraList().EntryColour(0), text.rgba());
    for (QLabel* soft :
         {static_cast<QLabel*>(w.Ui().ValueHeader), static_cast<QLabel*>(w.Ui().StreamDeckMessage)})
      EXPECT_GT(soft->palette().color(QPalette::Active, QPalette::WindowText).lightness(), 128)
          << soft->objectName().toStdString();

    // A pair without a hotkey, selected: its detail line is drawn in the highlighted text colour.
    w.Ui().HotkeyButton->click();  // the options panel with the pair list
    QListWidget* pairs = w.Ui().pairList;
    ASSERT_GT(pairs->count(), 0);
    pairs->setCurrentRow(0);
    pairs->doItemsLayout();
    const QImage picture = pairs->viewport()->grab().toImage();
    const QRect detail = pairs->visualItemRect(pairs->item(0)).adjusted(0, 20, 0, 0);
    // Light text on the highlight, not black.
    int light = 0, black = 0;
    for (int y = detail.top(); y <= detail.bottom(); ++y)
      for (int x = detail.left(); x <= detail.right(); ++x) {
        const int lightness = picture.pixelColor(x, y).lightness();
        light += lightness > 200;
        black += lightness < 60;
      }
    EXPECT_GT(light, 10);
    EXPECT_EQ(black, 0);
  }
  QApplication::setPalette(before);
}

// The status line has the window's width below the buttons: a text that fits is one line in the
// window's size, a longer one two lines, a text too long even for two ends in "…"; the tip and
// the log have every text whole.
TEST(WindowLooks, TheStatusLineHasTheWindowsWidthWrapsToTwoLinesAndKeepsTheWholeText) {
  WindowFixture w(SimCameras::Demo());
  w.trayHost = false;
  w.Start();
  w.DismissFirstStartPanel();
  desktop::StatusLine* status = w.Ui().StreamDeckMessage;
  EXPECT_EQ(status->width(), w.Form().width() - 12);
  EXPECT_GE(status->y(), w.Ui().toolButtonsStrip->mapTo(&w.Form(), QPoint(0, 28)).y());
  EXPECT_LE(status->geometry().bottom(), w.Form().height());
  const qreal windowSize = w.Form().font().pointSizeF();

  // Short: the tray button without a tray.
  w.Ui().trayButton->click();
  EXPECT_EQ(status->ShownLines(), QStringList{QString::fromLatin1(desktop::kNoTrayMessage)});
  EXPECT_EQ(status->ShownPointSize(), windowSize);
  EXPECT_NE(w.LogText().find(desktop::kNoTrayMessage), std::string::npos);

  // Longer: a button panel applies a profile with a long name.
  const struct {
    const char* name;
    const char* profile;
    bool whole;
  } cases[] = {
      {"two lines", "Evening_in_the_studio", true},
      {"more than two lines",
       "Evening_in_the_studio_with_the_blinds_closed_and_the_lamp_on_the_left_side_of_the_desk_"
       "turned_towards_the_wall_behind_the_camera",
       false},
  };
  for (const auto& c : cases) {
    w.SaveNewProfile(0, c.profile, 40);
    const std::filesystem::path command = w.DataFolder() / "command.cmf";
    std::ofstream(command, std::ios::binary)
        << "[IPC]\r\ncommand=IPC_setprofile\r\ncamdata=Lumora Demo PTZ Camera - " << c.profile
        << "\r\n";
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(command); })) << c.name;
    const QString text = status->text();
    ASSERT_TRUE(text.contains(QString::fromLatin1(c.profile))) << c.name;
    const QStringList lines = status->ShownLines();
    EXPECT_EQ(lines.size(), 2) << c.name;
    const QFontMetrics metrics([&] {
      QFont f = status->font();
      f.setPointSizeF(status->ShownPointSize());
      return f;
    }());
    EXPECT_LE(2 * metrics.lineSpacing(), status->height()) << c.name;
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), status->width()) << c.name;
    EXPECT_EQ(lines.join(QLatin1Char(' ')) == text, c.whole) << c.name;
    EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), !c.whole) << c.name;
    // Whole in the tip and in the log (which has a time of its own).
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(status, &hover);
    EXPECT_TRUE(QToolTip::text().contains(text.toHtmlEscaped())) << c.name;
    const std::string logged = text.mid(text.indexOf(QLatin1Char(' ')) + 1).toStdString();
    EXPECT_NE(w.LogText().find(logged), std::string::npos) << c.name;
  }
}

TEST(WindowLooks, ButtonsShowingOnlyAPictureAreNamedByTheirTips) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  int named = 0;
  for (QAbstractButton* button : w.Ui().Form->findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) continue;
    if (button->toolTip().isEmpty()) continue;
    // A padlock is named after its row (below); its tip describes it.
    if (button->objectName().endsWith("_Lock")) {
      EXPECT_EQ(button->accessibleDescription(), button->toolTip())
          << button->objectName().toStdString();
      continue;
    }
    EXPECT_EQ(button->accessibleName(), button->toolTip()) << button->objectName().toStdString();
    ++named;
  }
  EXPECT_GT(named, 15);
  // A lock's tip says whether it is locked, and its description follows.
  QAbstractButton* lock = w.Ui().Row(2).Lock;
  const QString unlocked = lock->accessibleDescription();
  lock->click();
  EXPECT_NE(lock->accessibleDescription(), unlocked);
  EXPECT_EQ(lock->accessibleDescription(), lock->toolTip());
}

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// Read as a screen reader reads them, through Qt's accessibility interface: every control of a
// row is named after its row's caption, also after the caption is renamed, and the caption is
// the label of the row's main control.
TEST(WindowLooks, EveryControlOfARowIsNamedAfterItsRow) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  desktop::FormControls& ui = w.Ui();
  struct Row {
    QLabel* caption;
    QWidget* main;
    QWidget* automatic;  // none for the strip's two
    QWidget* lock;
  };
  std::vector<Row> rows;
  for (int f = 1; f <= model::kRowFeatureCount; ++f)
    rows.push_back({ui.Row(f).Label, ui.Row(f).TrackBar, ui.Row(f).Auto, ui.Row(f).Lock});
  rows.push_back({ui.FrequencyLabel_classic, ui.powerLineChoice, nullptr, ui.Frequency_Lock});
  rows.push_back({ui.LowLightCompensationLabel_classic, ui.LowLightCompensation_Classic, nullptr,
                  ui.LowLightCompensation_Lock});
  auto check = [&](const Row& row) {
    const QString caption = row.caption->text();
    const std::string where = caption.toStdString();
    // A drop-down's name on Linux is its entry; what it is comes from its label.
    if (qobject_cast<QComboBox*>(row.main))
      EXPECT_EQ(row.main->accessibleName(), caption) << where;
    else
      EXPECT_EQ(AccessibleName(row.main), caption) << where;
    if (row.automatic) {
      EXPECT_EQ(AccessibleName(row.automatic), caption + ": automatic") << where;
    }
    EXPECT_EQ(AccessibleName(row.lock), "Lock " + caption) << where;
    EXPECT_EQ(row.caption->buddy(), row.main) << where;
    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(row.main);
    bool labelled = false;
    for (const auto& [other, relation] : main->relations(QAccessible::Label))
      labelled = labelled || other->object() == row.caption;
    EXPECT_TRUE(labelled) << where << ": the caption is not its control's label";
  };
  std::set<QString> lockNames;
  for (const Row& row : rows) {
    check(row);
    lockNames.insert(AccessibleName(row.lock));
  }
  EXPECT_EQ(lockNames.size(), rows.size()) << "padlocks share a name";

  // Renamed from the caption's menu: the names follow.
  w.messages.inputs.push_back("Key light");
  QLabel* brightness = ui.Row(model::Feature::Brightness).Label;
  emit brightness->customContextMenuRequested(QPoint(2, 2));
  auto* menu = w.Ui().Form->findChild<QMenu*>(desktop::kCaptionMenuObjectName);
  ASSERT_NE(menu, nullptr);
  menu->actions().first()->trigger();
  menu->hide();
  ASSERT_EQ(brightness->text().toStdString(), "Key light");
  check(rows[model::Feature::Brightness - 1]);
}

// Where a part of the window is at the design size, in window coordinates.
QPoint At(desktop::TForm1& form, QWidget* part) {
  return part->mapTo(&form, QPoint(0, 0));
}

TEST(WindowSize, TheDesignSizeLooksAsEverAndTheWindowResizesWithScrollingRows) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  desktop::TForm1& form = w.Form();
  desktop::FormControls& ui = w.Ui();
  EXPECT_EQ(form.size(), QSize(455, 604));
  EXPECT_EQ(form.minimumSize(), QSize(455, 420));
  EXPECT_GT(form.maximumHeight(), 604);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Every part where it has always been, and no scroll bar.
  EXPECT_EQ(At(form, ui.Row(2).Layout), QPoint(6, 138));
  EXPECT_EQ(At(form, ui.Row(2).Lock), QPoint(427, 140));
  EXPECT_EQ(At(form, ui.powerLineLowLightStrip), QPoint(6, 518));
  EXPECT_EQ(At(form, ui.toolButtonsStrip), QPoint(6, 552));
  EXPECT_FALSE(ui.RowsScroll->verticalScrollBar()->isVisible());

  // Short: the buttons stay inside the window, the rows scroll to the last one.
  form.resize(455, 420);
  EXPECT_TRUE(WaitUntil([&] { return ui.RowsScroll->verticalScrollBar()->isVisible(); }));
  EXPECT_LE(At(form, ui.toolButtonsStrip).y() + ui.toolButtonsStrip->height(), 420);
  QScrollBar* bar = ui.RowsScroll->verticalScrollBar();
  bar->setValue(bar->maximum());
  QWidget* last = ui.Row(12).Layout;  // Roll, the last row in the standard order
  const QPoint lastInView = last->mapTo(ui.RowsScroll->viewport(), QPoint(0, last->height()));
  EXPECT_LE(lastInView.y(), ui.RowsScroll->viewport()->height());
  // The lock column keeps clear of the scroll bar.
  EXPECT_LE(ui.Row(2).Lock->mapTo(ui.RowsScroll, QPoint(ui.Row(2).Lock->width(), 0)).x(),
            ui.RowsScroll->viewport()->width());

  // Wide: the trackbars take the room, the locks stay at the right edge.
  form.resize(700, 604);
  EXPECT_TRUE(WaitUntil([&] { return ui.Row(2).TrackBar->width() > 300; }));
  EXPECT_EQ(At(form, ui.Row(2).Lock).x(), 700 - 6 - 22);

  // The size is kept like the position.
  form.resize(500, 450);
  form.FormClose();
  w.Restart();
  EXPECT_EQ(w.Form().size(), QSize(500, 450));
}

// A failure is a warning (or critical when the program ends), a note is information.
TEST(MessageBoxes, ShowTheIconThatFitsWhatTheySay) {
  QWidget parent;
  desktop::QtMessagePresenter presenter(&parent);
  const struct {
    std::function<void()> show;
    QMessageBox::Icon icon;
  } cases[] = {
      {[&] { presenter.ShowMessage("Profile name cannot be blank"); }, QMessageBox::Warning},
      {[&] { presenter.ShowNote("Day saved."); }, QMessageBox::Information},
      {[&] { presenter.ShowCritical("Lumora is now shutting down"); }, QMessageBox::Critical},
  };
  for (const auto& c : cases) {
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->icon();
        box->accept();
      }
    });
    c.show();
    EXPECT_EQ(shown, c.icon);
  }
}

}  // namespace
}  // namespace lumora::testing
