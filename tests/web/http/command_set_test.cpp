// Splitting a request into name/value pairs and the value decoding the form fields need.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/param_names.h"
#include "web/http/command_set.h"

namespace lumora::web {
namespace {

TEST(CommandSets, PairsKeepTheirPlaceAndOnlyTwoPieceOnesCount) {
  const auto sets = ParseCommandSets("cam=1,,bn,ct=5=6,EX=-3,fo=autoon", ",", true);
  ASSERT_EQ(sets.size(), 5u);  // empty pieces between separators are dropped
  EXPECT_EQ(sets[0].CName, "cam");
  EXPECT_EQ(sets[0].CValue, 1);
  EXPECT_TRUE(sets[1].CName.empty());  // "bn": no value
  EXPECT_TRUE(sets[2].CName.empty());  // three pieces
  EXPECT_EQ(sets[3].CName, "EX");
  EXPECT_EQ(sets[3].CValue, -3);
  EXPECT_EQ(sets[4].CValueString, "autoon");
  EXPECT_EQ(sets[4].CValue, kNotAnInteger);
}

TEST(CommandSets, AtMostAHundredPairs) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "a=" + std::to_string(i) + "&";
  const auto sets = ParseCommandSets(text, "&", false);
  ASSERT_EQ(sets.size(), kMaxCommandSets);
  EXPECT_EQ(sets.back().CValueString, "99");
  EXPECT_EQ(sets.back().CValue, 0);  // form posts leave the number alone
}

struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, IsReadAsDecimalWithin32Bits) {
  EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Web, IntegerText,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"-13", -13}, IntegerCase{"+5", 5},
                      IntegerCase{"2147483647", 2147483647}, IntegerCase{"2147483648", {}},
                      IntegerCase{"12a", {}}, IntegerCase{"", {}}, IntegerCase{"+", {}},
                      IntegerCase{" 5", {}}, IntegerCase{"0x10", {}}),
    [](const auto& test) { return lumora::testing::SpelledOut(test.param.text); });

TEST(FormValues, PlusAndPercentEscapesAreDecoded) {
  EXPECT_EQ(DecodeFormValue("Lumora+Demo+PTZ+Camera"), "Lumora Demo PTZ Camera");
  EXPECT_EQ(DecodeFormValue("a%2Bb%3Ac%20d"), "a+b:c d");
  EXPECT_EQ(DecodeFormValue("100%"), "100%");
  EXPECT_EQ(DecodeFormValue("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace lumora::web
