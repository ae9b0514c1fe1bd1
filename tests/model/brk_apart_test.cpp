#include "model/brk_apart.h"
#include "support/param_names.h"

#include <gtest/gtest.h>

namespace lumora::model {
namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
  const char* base;
  const char* sep;
  bool allowEmpty;
  Pieces expected;
};

class BrkApartSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BrkApartSplit, Pieces) {
  const SplitCase& c = GetParam();
  TBrkApart b;
  b.SetBaseString(c.base);
  b.SetBreakString(c.sep);
  b.SetAllowEmptyString(c.allowEmpty);
  b.BreakApart();
  EXPECT_EQ(b.StringList(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrkApartSplit,
    ::testing::Values(SplitCase{"a;b;c", ";", false, {"a", "b", "c"}},
                      SplitCase{"a;;b;", ";", false, {"a", "b"}},
                      SplitCase{"a;;b;", ";", true, {"a", "", "b", ""}},
                      SplitCase{"", ";", false, {}}, SplitCase{"", ";", true, {""}},
                      SplitCase{"abc", ";", false, {"abc"}}, SplitCase{"a;b", "", false, {"a;b"}},
                      SplitCase{"x - y - z", " - ", false, {"x", "y", "z"}},
                      SplitCase{"x-y", " - ", false, {"x-y"}}, SplitCase{"aaa", "aa", false, {"a"}},
                      SplitCase{"A;B", "a", false, {"A;B"}}),
    [](const auto& test) {
      const SplitCase& c = test.param;
      return lumora::testing::SpelledOut(c.base) + "_By_" + lumora::testing::SpelledOut(c.sep) +
             (c.allowEmpty ? "_KeepingEmpty" : "");
    });

TEST(BrkApart, ReverseJoinsAndSkipsEmptyPiecesUnlessAllowed) {
  TBrkApart b;
  b.SetBreakString(",");
  b.SetStringList({"a", "", "b"});
  b.ReverseBreakApart();
  EXPECT_EQ(b.BaseString(), "a,b");
  b.SetAllowEmptyString(true);
  b.ReverseBreakApart();
  EXPECT_EQ(b.BaseString(), "a,,b");
  b.SetAllowEmptyString(false);
  b.SetStringList({"", "b"});
  b.ReverseBreakApart();
  EXPECT_EQ(b.BaseString(), ",b");
  b.SetStringList({});
  b.ReverseBreakApart();
  EXPECT_EQ(b.BaseString(), "");
}

}  // namespace
}  // namespace lumora::model
