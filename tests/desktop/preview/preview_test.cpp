// The preview window on simulated cameras under Qt's offscreen platform: it opens beside the
// main window, shows frames live, follows camera switches, says why when there is no picture,
// and stops when the camera goes away.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "desktop/preview/frame_image.h"
#include "desktop/preview/preview_window.h"
#include "window_fixture.h"

namespace lumora::testing {
namespace {

using nlohmann::json;

class Preview : public ::testing::Test {
 protected:
  void SetUp() override { w.Start(); }
  desktop::PreviewWindow* Window() { return w.Form().Preview().Window(); }
  bool FramesArrive() {
    const long before = Window()->FramesShown();
    return WaitUntil([&] { return Window()->FramesShown() >= before + 2; });
  }

  WindowFixture w{SimCameras::Demo()};
};

TEST_F(Preview, TheButtonOpensALiveWindowOfItsOwnAndClosesIt) {
  const QSize mainSize = w.Form().size();
  w.Ui().previewButton->click();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_TRUE(Window()->isWindow());
  EXPECT_TRUE(w.Ui().previewButton->isChecked());
  ASSERT_TRUE(FramesArrive());
  EXPECT_EQ(Window()->Picture().size(), QSize(640, 480));
  EXPECT_TRUE(Window()->MessageText().isEmpty());
  EXPECT_EQ(w.Form().size(), mainSize);
  Window()->resize(900, 500);  // resizable, and the main window keeps its size
  EXPECT_EQ(w.Form().size(), mainSize);

  w.Ui().previewButton->click();
  EXPECT_FALSE(Window()->isVisible());
  EXPECT_FALSE(Window()->Streaming());
  EXPECT_FALSE(w.Ui().previewButton->isChecked());

  w.Ui().previewButton->click();
  ASSERT_TRUE(FramesArrive());
  Window()->close();  // by its own title bar
  EXPECT_FALSE(w.Ui().previewButton->isChecked());
  EXPECT_FALSE(Window()->Streaming());
}

TEST_F(Preview, FollowsTheCameraChosenInTheMainWindow) {
  w.Ui().previewButton->click();
  ASSERT_TRUE(FramesArrive());
  w.Ui().ComboBoxCameras->setCurrentIndex(1);
  EXPECT_TRUE(Window()->windowTitle().startsWith(
      QString::fromStdString(w.Form().Cameras().GetCameraLabel(1))));
  EXPECT_TRUE(FramesArrive());
}

TEST_F(Preview, ACameraInUseShowsTheMessageAndItsControlsKeepWorking) {
  w.Sim().Edit([](json& doc) { doc["cameras"][0]["inUse"] = true; });
  w.Ui().previewButton->click();
  EXPECT_EQ(Window()->MessageText().toStdString(), camera::kCameraInUseMessage);
  EXPECT_FALSE(Window()->Streaming());
  QSlider* bar = w.Form().Rows().TrackBar(2);
  bar->setValue(bar->value() + 1);
  EXPECT_EQ(w.SimValue(0, "videoProcAmp", "Brightness"), bar->value());
}

TEST_F(Preview, AnUnpluggedCameraStopsThePictureWithAMessage) {
  w.Ui().previewButton->click();
  ASSERT_TRUE(FramesArrive());
  w.Sim().Edit([](json& doc) { doc["cameras"][0]["present"] = false; });
  ASSERT_TRUE(WaitUntil([&] { return !Window()->Streaming(); }));
  EXPECT_TRUE(Window()->MessageText().startsWith("The picture has stopped"));
  EXPECT_TRUE(Window()->Picture().isNull());
  // The refresh that follows an unplug finds another camera to show.
  w.Form().RefreshButtonClick();
  EXPECT_TRUE(FramesArrive());
}

TEST_F(Preview, FramesThatCannotBeDecodedSayWhyInsteadOfWaitingForever) {
  TempDir dir;
  std::ofstream(dir.File("cut.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 half a frame";
  w.Sim().Edit([&](json& doc) {
    doc["cameras"][0]["formats"] = json::array({{{"fourcc", "MJPG"},
                                                 {"width", 64},
                                                 {"height", 48},
                                                 {"fps", 30},
                                                 {"jpegFile", dir.File("cut.jpg")}}});
  });
  w.Ui().previewButton->click();
  ASSERT_TRUE(WaitUntil([&] { return Window()->MessageText().startsWith("The camera's frames"); }))
      << Window()->MessageText().toStdString();
  EXPECT_TRUE(Window()->Streaming());
  EXPECT_TRUE(Window()->Picture().isNull());
}

// The save button and Ctrl+S keep the frame shown, in the format the name's extension says.
TEST_F(Preview, TheSaveButtonAndCtrlSKeepTheFrameAsTheNamesExtensionSays) {
  TempDir dir;
  w.Ui().previewButton->click();
  ASSERT_TRUE(FramesArrive());
  QToolButton* save = Window()->SaveButton();
  ASSERT_TRUE(save->isEnabled());
  EXPECT_EQ(save->objectName().toStdString(), desktop::kPreviewSaveButtonObjectName);

  const auto magic = [](const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    return head;
  };
  w.messages.pictureNames = {dir.File("still.png")};
  save->click();
  EXPECT_EQ(magic(dir.File("still.png"), 8), "\x89PNG\r\n\x1a\n");
  // The frame on screen, every pixel (no event ran since the click, so it is still shown).
  EXPECT_EQ(
      QImage(QString::fromStdString(dir.File("still.png"))).convertToFormat(QImage::Format_RGB32),
      Window()->Picture().convertToFormat(QImage::Format_RGB32));
  ASSERT_EQ(w.messages.pictureNamesSuggested.size(), 1u);
  const std::string suggested = w.messages.pictureNamesSuggested[0];
  EXPECT_NE(suggested.find("Lumora_Demo_PTZ_Camera "), std::string::npos) << suggested;
  EXPECT_TRUE(suggested.ends_with(".png")) << suggested;
  EXPECT_EQ(Window()->SaveStatus().toStdString(), "Saved as still.png");
  EXPECT_EQ(w.LogCount("Picture saved as " + dir.File("still.png")), 1);

  // Ctrl+S in the preview window, as a person presses it there.
  Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  w.messages.pictureNames = {dir.File("still.JPG")};
  QTest::keyClick(Window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(magic(dir.File("still.JPG"), 3), "\xFF\xD8\xFF");
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("still.JPG"))).size(), QSize(640, 480));

  // No extension: PNG. Another extension: said, and the chooser opens again.
  w.messages.pictureNames = {dir.File("plain")};
  save->click();
  EXPECT_EQ(magic(dir.File("plain.png"), 4), "\x89PNG");
  w.messages.pictureNames = {dir.File("still.bmp"), std::nullopt};
  save->click();
  EXPECT_EQ(w.messages.messages,
            std::vector<std::string>{
                "A picture is saved as PNG (.png) or JPEG (.jpg, .jpeg): \"still.bmp\" names "
                "neither"});
  EXPECT_EQ(w.messages.pictureNamesSuggested.back(), dir.File("still.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("still.bmp")));
}

TEST_F(Preview, APictureThatCannotBeWrittenIsToldAndLeavesNoFile) {
  TempDir dir;
  w.Ui().previewButton->click();
  ASSERT_TRUE(FramesArrive());
  w.messages.pictureNames = {dir.File("missing/folder/still.png")};
  Window()->SaveButton()->click();
  ASSERT_EQ(w.messages.messages.size(), 1u);
  EXPECT_EQ(
      w.messages.messages[0].rfind(
          "The picture could not be saved as " + dir.File("missing/folder/still.png") + ": ", 0),
      0u)
      << w.messages.messages[0];
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  EXPECT_TRUE(Window()->SaveStatus().isEmpty());
}

TEST_F(Preview, WithoutAPictureThereIsNothingToSave) {
  w.Sim().Edit([](json& doc) { doc["cameras"][0]["inUse"] = true; });
  w.Ui().previewButton->click();
  EXPECT_FALSE(Window()->SaveButton()->isEnabled());
  Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  QTest::keyClick(Window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.messages.pictureNamesSuggested.empty());
}

TEST(PreviewFrames, JpegIsDecodedAndIncompleteFramesGiveNoPicture) {
  QImage source(64, 48, QImage::Format_RGB32);
  source.fill(Qt::darkCyan);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "JPEG"));
  capture::VideoMode mjpg{capture::kPixelMjpg, 64, 48, 0, true, 0, 0};
  const QImage decoded =
      desktop::FrameToImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), mjpg);
  EXPECT_EQ(decoded.size(), QSize(64, 48));

  std::vector<uint8_t> yuyv(64 * 48 * 2, 0x80);
  capture::VideoMode mode{capture::kPixelYuyv, 64, 48, 0, false, 128, 0};
  EXPECT_EQ(desktop::FrameToImage(yuyv.data(), yuyv.size(), mode).pixel(10, 10),
            qRgb(128, 128, 128));
  EXPECT_TRUE(desktop::FrameToImage(yuyv.data(), yuyv.size() - 1, mode).isNull());
  mode.BytesPerLine = 64;  // narrower than its pixels
  EXPECT_TRUE(desktop::FrameToImage(yuyv.data(), yuyv.size(), mode).isNull());
}

}  // namespace
}  // namespace lumora::testing
