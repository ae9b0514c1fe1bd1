// What the window shows: icons from the desktop's theme by their standard names (pictures of our
// own without a theme), a header whose words stand apart, long captions cut with "…", and the
// Linux words where the texts name the platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "desktop/caption_label.h"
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

}  // namespace
}  // namespace lumora::testing
