// The log panel: time-stamped lines, F1 help, showing and hiding with the button and Escape.
#include <gtest/gtest.h>

#include <QFrame>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <regex>

#include "window_fixture.h"

namespace lumora::testing {
namespace {

// Opens the real window and works its log panel through key presses, button clicks and mouse
// events, reading the text back with LogText. Showing, hiding and dragging act on the same panel
// and leave its lines alone, so the text is compared before and after.
TEST(LogPanel, LinesCarryTheTimeWithMilliseconds) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  const std::string log = w.LogText();
  EXPECT_TRUE(
      std::regex_search(log, std::regex(R"(^\d\d:\d\d:\d\d\.\d{3} Lumora 7\.4\.2 started)")))
      << log;
}

TEST(LogPanel, F1AppendsTheHelpEachTimeAndEscapeHides) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  EXPECT_FALSE(w.Ui().LogPanel->isVisible());
  QTest::keyClick(&w.Form(), Qt::Key_F1);
  EXPECT_TRUE(w.Ui().LogPanel->isVisible());
  // The panel is already open now: a second F1 has to add the help again, not close the panel.
  QTest::keyClick(&w.Form(), Qt::Key_F1);
  const std::string log = w.LogText();
  size_t count = 0;
  // Each search resumes one character after the last hit, so no hit is counted twice.
  for (size_t at = log.find("Supported command line parameters:"); at != std::string::npos;
       at = log.find("Supported command line parameters:", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  // Every switch and every exit code a script can meet.
  EXPECT_NE(log.find("\n-trace\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n1 - The camera reported an error while the values were written"),
            std::string::npos)
      << log;

  QTest::keyClick(&w.Form(), Qt::Key_Escape);
  EXPECT_FALSE(w.Ui().LogPanel->isVisible());
  w.Ui().LogButton->click();
  EXPECT_TRUE(w.Ui().LogPanel->isVisible());
  EXPECT_EQ(w.LogText(), log);  // the lines survive hiding
  w.Ui().closeLogButton->click();
  EXPECT_FALSE(w.Ui().LogPanel->isVisible());
}

TEST(LogPanel, DraggingStopsAtTheWindowsEdges) {
  WindowFixture w(SimCameras::Demo());
  w.Start();
  w.Ui().LogButton->click();
  QFrame* panel = w.Ui().LogPanel;
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(100, 10));
  // Built by hand to state what a drag looks like to Qt: no button caused the event, but the left
  // one is held down.
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), panel->mapToGlobal(QPointF(60, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &move);  // 40 to the left would cross x = 3
  EXPECT_EQ(panel->x(), 22);
  // Positions are relative to the panel, which the refused move left at 22, 96. From the press at
  // (100, 10) to (85, 30) is -15 and +20, so it lands at 7, 116.
  QMouseEvent small(QEvent::MouseMove, QPointF(85, 30), panel->mapToGlobal(QPointF(85, 30)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &small);
  EXPECT_EQ(panel->pos(), QPoint(7, 116));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(85, 30));
}

}  // namespace
}  // namespace lumora::testing
