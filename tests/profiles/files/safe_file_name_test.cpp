// Camera and profile names cleaned for use as folder and file names.
#include "profiles/files/safe_file_name.h"
#include "support/param_names.h"

#include <gtest/gtest.h>

namespace lumora::profiles {
namespace {

// Runs the name cleaner over two tables of examples and over a sweep of ASCII texts. Each table
// case is cleaned, compared with the expected name, then cleaned again, because a cleaned name
// must pass through unchanged. The sweep compares the cleaner with a separate ASCII routine
// instead of fixed results.
struct NameCase {
  std::string text;
  std::string expected;
};

class SafeFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, KeepsLettersDigitsAndUnderscoresOnly) {
  const std::string cleaned = MakeSafeFileName(GetParam().text);
  EXPECT_EQ(cleaned, GetParam().expected);
  EXPECT_EQ(MakeSafeFileName(cleaned), cleaned);  // cleaning twice changes nothing
}

// In the first case the outer blanks go, the inner blanks and the plus become underscores and the
// parentheses vanish, giving HD_Pro_Cam_2. Runs are not merged: two blanks give two underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileName,
    ::testing::Values(NameCase{" HD Pro+Cam (2) ", "HD_Pro_Cam_2"},
                      NameCase{"USB 2.0 Camera", "USB_20_Camera"},
                      NameCase{"My Profile!", "My_Profile"}, NameCase{"a  b__c++d", "a__b__c__d"},
                      NameCase{"\tTab\t", "Tab"},  // only blanks are trimmed; the tabs drop
                      NameCase{"../../etc/passwd", "etcpasswd"}, NameCase{"..", ""},
                      NameCase{"C:\\Windows\\x", "CWindowsx"}, NameCase{"!?*", ""},
                      NameCase{"", ""}),
    [](const auto& test) { return lumora::testing::SpelledOut(test.param.text); });

TEST(SafeFileName, NamesInAsciiCleanExactlyAsInEarlierVersions) {
  // Every pair of ASCII characters, around a fixed middle: stored folders and profiles are found.
  for (int a = 0; a < 128; ++a)
    for (int b = 0; b < 128; ++b) {
      // The middle holds a blank, a plus, an underscore and a dropped sign, so each outer
      // character meets them all. Character 0 is a real one-byte string here, not an end of text.
      const std::string text = std::string(1, char(a)) + " x+_y! " + std::string(1, char(b));
      ASSERT_EQ(MakeSafeFileName(text), MakeAsciiSafeFileName(text)) << a << " " << b;
    }
}

struct UnicodeCase {
  const char* name;
  std::string text;
  std::string expected;
};

class SafeFileNameInUnicode : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(SafeFileNameInUnicode, KeepsLettersAndDigitsOfEveryScript) {
  const std::string cleaned = MakeSafeFileName(GetParam().text);
  EXPECT_EQ(cleaned, GetParam().expected);
  EXPECT_EQ(MakeSafeFileName(cleaned), cleaned);
}

// In the symbols case the blank after the trademark sign becomes an underscore before a run that
// drops entirely, so the name ends in one. The byte literals are split because a hex escape would
// swallow a following b or c as another digit.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNameInUnicode,
    ::testing::Values(
        UnicodeCase{"LatinAndJapanese", "My Profile \u00FCn\u00EF \u65E5\u672C",
                    "My_Profile_\u00FCn\u00EF_\u65E5\u672C"},
        UnicodeCase{"OnlyJapanese", "\u65E5\u672C\u8A9E", "\u65E5\u672C\u8A9E"},
        UnicodeCase{"CyrillicGreekArabicDigits",
                    "\u041A\u0430\u043C\u0435\u0440\u0430 \u03B1\u0663",
                    "\u041A\u0430\u043C\u0435\u0440\u0430_\u03B1\u0663"},
        UnicodeCase{"CombiningMarkStaysWithItsLetter", "Cafe\u0301", "Cafe\u0301"},
        UnicodeCase{"SymbolsAndPunctuationDrop",
                    "Caf\u00E9 Cam\u2122 \u300C\u2215\uFF0F\U0001F4F7\u300D", "Caf\u00E9_Cam_"},
        UnicodeCase{"OtherBlanksAreBlanks", "\u00A0\u3000Night\u3000Cam\u00A0", "Night_Cam"},
        UnicodeCase{"BytesThatAreNotUtf8Drop",
                    "a\xFF\xC3"
                    "b\xED\xA0\x80"
                    "c\xC0\xAF",
                    "abc"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::profiles
