// The hotkey key table and the text a hotkey is stored as.
#include "platform/events/hotkey_keys.h"

#include <gtest/gtest.h>

namespace lumora::platform {
namespace {

TEST(HotkeyKeyTable, HoldsTheSeventyFourRowsInChooserOrderWithTheirCodes) {
  const auto table = HotkeyKeyTable();
  ASSERT_EQ(table.size(), 74u);
  const struct {
    size_t row;  // 1-based
    const char* name;
    int code;
    uint32_t keysym;
  } rows[] = {
      {1, "Left", 37, 0xff51},     {4, "Down", 40, 0xff54},      {5, "0", 48, '0'},
      {14, "9", 57, '9'},          {15, "A", 65, 'a'},           {40, "Z", 90, 'z'},
      {41, "Numpad0", 96, 0xffb0}, {50, "Numpad9", 105, 0xffb9}, {51, "F1", 112, 0xffbe},
      {74, "F24", 135, 0xffd5},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(table[r.row - 1].name, r.name) << "row " << r.row;
    EXPECT_EQ(table[r.row - 1].code, r.code) << r.name;
    EXPECT_EQ(table[r.row - 1].keysym, r.keysym) << r.name;
  }
  EXPECT_EQ(GetHotkeyDecimal("F5"), 116);
  EXPECT_EQ(GetHotkeyDecimal("f5"), 0);  // names are case-sensitive
  EXPECT_EQ(GetHotkeyDecimal("Space"), 0);
}

TEST(HotkeyText, IsComposedFromTheBoxesAndTheKey) {
  EXPECT_EQ(ComposeHotkeyText(true, true, "F5"), "Ctrl+Alt+F5");
  EXPECT_EQ(ComposeHotkeyText(true, false, "Q"), "Ctrl+Q");
  EXPECT_EQ(ComposeHotkeyText(false, true, "Left"), "Alt+Left");
  EXPECT_EQ(ComposeHotkeyText(false, false, "Numpad7"), "Numpad7");
}

struct ParseCase {
  const char* name;
  const char* text;
  int modifiers;  // -1: no combination
  int code;
  const char* problem;  // part of the reason, or "" for none
};

class HotkeyTextParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HotkeyTextParsing, GivesTheCombinationOrSaysWhyNot) {
  const ParseCase& c = GetParam();
  const ParsedHotkey parsed = ParseHotkeyText(c.text);
  if (c.modifiers < 0) {
    EXPECT_FALSE(parsed.combination);
  } else {
    ASSERT_TRUE(parsed.combination) << parsed.problem;
    EXPECT_EQ(parsed.combination->modifiers, c.modifiers);
    EXPECT_EQ(parsed.combination->key->code, c.code);
  }
  if (*c.problem)
    EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
  else
    EXPECT_EQ(parsed.problem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Hotkeys, HotkeyTextParsing,
    ::testing::Values(
        ParseCase{"CtrlAltF5", "Ctrl+Alt+F5", 3, 116, ""},
        ParseCase{"AltCtrlInEitherOrder", "Alt+Ctrl+F5", 3, 116, ""},
        ParseCase{"CtrlQ", "Ctrl+Q", 2, 81, ""}, ParseCase{"BareKey", "Numpad0", 0, 96, ""},
        ParseCase{"NotAssigned", "Hotkey not assigned", -1, 0, ""},
        ParseCase{"Empty", "", -1, 0, ""},
        ParseCase{"ShiftIsNotOffered", "Shift+F1", -1, 0, "\"Shift\" is not a modifier"},
        ParseCase{"LowerCaseModifier", "ctrl+F1", -1, 0, "\"ctrl\" is not a modifier"},
        ParseCase{"KeyOutsideTheTable", "Ctrl+F25", -1, 0, "\"F25\" is not a key"},
        ParseCase{"LowerCaseKey", "Alt+q", -1, 0, "\"q\" is not a key"},
        ParseCase{"RepeatedModifier", "Ctrl+Ctrl+A", -1, 0, "given twice"},
        ParseCase{"FourPieces", "Ctrl+Alt+Ctrl+X", -1, 0, "at most two modifiers"}),
    [](const ::testing::TestParamInfo<ParseCase>& test) { return std::string(test.param.name); });

TEST(HotkeyConflictMessage, NamesTheHotkeyThePositionAndTheEntry) {
  EXPECT_EQ(HotkeyConflictMessage("Ctrl+Alt+F5", 5, "Cam A - Studio"),
            "Ctrl+Alt+F5 already in use for profile Nr.5:\r\n\"Cam A - Studio\".\r\n\r\n"
            "Delete that hotkey first or assign another hotkey ");
}

}  // namespace
}  // namespace lumora::platform
