// Camera and profile names cleaned for use as folder and file names.
#include "profiles/safe_file_name.h"
#include "support/param_names.h"

#include <gtest/gtest.h>

namespace lumora::profiles {
namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileName,
    ::testing::Values(NameCase{" HD Pro+Cam (2) ", "HD_Pro_Cam_2"},
                      NameCase{"USB 2.0 Camera", "USB_20_Camera"},
                      NameCase{"My Profile!", "My_Profile"}, NameCase{"a  b__c++d", "a__b__c__d"},
                      NameCase{"\tTab\t", "Tab"},  // only blanks are trimmed; the tabs drop
                      NameCase{"../../etc/passwd", "etcpasswd"}, NameCase{"..", ""},
                      NameCase{"C:\\Windows\\x", "CWindowsx"},
                      NameCase{"Caf\xC3\xA9 Cam\xE2\x84\xA2", "Caf_Cam"},  // UTF-8 bytes drop
                      NameCase{"!?*", ""}, NameCase{"", ""}),
    [](const auto& test) { return lumora::testing::SpelledOut(test.param.text); });

}  // namespace
}  // namespace lumora::profiles
