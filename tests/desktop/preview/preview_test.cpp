// The preview window on simulated cameras under Qt's offscreen platform: it opens beside the
// main window, shows frames live, follows camera switches, says why when there is no picture,
// and stops when the camera goes away.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QToolButton>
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
