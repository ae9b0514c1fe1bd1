// Texts and rules of the window that need no window: the log panel's drag
// limits, control lookup by name.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "desktop/window/control_index.h"
#include "desktop/window/help_text.h"
#include "desktop/window/log_panel_drag.h"

namespace lumora::testing {
namespace {

// Calls three helpers of the window directly: the rule for the next position of the dragged log
// panel, the index that finds controls by object name, and the lines of the F1 help. The drag
// cases are rows of a table, each with a movement and the position expected from it.
struct DragCase {
  const char* name;
  int dx, dy;
  int left, top;  // expected
};

class LogPanelDragTest : public ::testing::TestWithParam<DragCase> {};

// The panel (403 wide) at 22, 96 in a 455 x 604 window.
TEST_P(LogPanelDragTest, MovesEachDirectionOnlyWithinItsLimits) {
  const DragCase& c = GetParam();
  const desktop::PanelPosition p =
      desktop::NextLogPanelPosition({22, 96}, 403, c.dx, c.dy, 455, 604);
  EXPECT_EQ(p.Left, c.left);
  EXPECT_EQ(p.Top, c.top);
}

// A direction that would pass its limit keeps its old coordinate instead of stopping at the limit,
// and the other direction still moves. To the right, 22 + 27 + 403 = 452 is accepted and 453 is
// not, so a movement of 28, 5 ends at 22, 101. Downwards, 96 + 483 = 579 is accepted and 580 is
// not. Upwards, 96 - 94 = 2 is refused.
INSTANTIATE_TEST_SUITE_P(LogPanel, LogPanelDragTest,
                         ::testing::Values(DragCase{"free", 10, 20, 32, 116},
                                           DragCase{"to_left_edge", -19, 0, 3, 96},
                                           DragCase{"past_left_edge", -20, 0, 22, 96},
                                           DragCase{"to_right_edge", 27, 0, 49, 96},
                                           DragCase{"past_right_edge", 28, 5, 22, 101},
                                           DragCase{"to_lowest", 0, 483, 22, 579},
                                           DragCase{"past_lowest", 4, 484, 26, 96},
                                           DragCase{"past_top", 0, -94, 22, 96}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ControlIndex, FindsControlsWithoutRegardToLetterCase) {
  QWidget root;
  auto* bar = new QLabel(&root);
  bar->setObjectName("BrightnessTrackBar_Classic");
  desktop::ControlIndex index;
  // The label has its name by now, which is what the index goes by.
  index.Build(&root);
  EXPECT_EQ(index.Find("brightnesstrackbar_classic"), bar);
  EXPECT_EQ(index.Find<QLabel>("BrightnessTrackbar_classic"), bar);
  EXPECT_EQ(index.Find("ContrastTrackBar_Classic"), nullptr);
}

TEST(HelpText, HasTheTwentyLinesF1AppendsWithAnExampleInTheDocumentsFolder) {
  const auto lines = desktop::HelpMemoLines("/home/dauser/Documents");
  // Stops the test on a wrong count, as the indexes below reach up to 19. They are fixed places,
  // so a line inserted in the help moves them.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[4], "-file:\"/home/dauser/Documents/myprofile.ccs\"");
  EXPECT_EQ(lines[7], "-trace");
  EXPECT_EQ(lines[13].substr(0, 4), "1 - ");
  EXPECT_NE(lines[15].find("Lumora V5 automation"), std::string::npos);
  EXPECT_NE(lines[19].find("only work with the drivers that come with the kernel."),
            std::string::npos);
}

}  // namespace
}  // namespace lumora::testing
