// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case as names are compared: Unicode's simple case folding from the generated table.
#include "model/case_folding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/text.h"

namespace lumora::model {
namespace {

struct LetterCaseCase {
  const char* name;
  const char* a;
  const char* b;
  bool equal;
};

class LetterCase : public ::testing::TestWithParam<LetterCaseCase> {};

TEST_P(LetterCase, ComparesAsSimpleCaseFoldingSays) {
  const LetterCaseCase& c = GetParam();
  EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
  EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
  EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LetterCase,
    ::testing::Values(
        LetterCaseCase{"Ascii", "Studio Cam", "sTUDIO cAM", true},
        LetterCaseCase{"LatinWithMarks", "B\u00FCro \u00C5ngstr\u00F6m",
                       "B\u00DCRO \u00E5NGSTR\u00D6M", true},
        LetterCaseCase{"CyrillicAndCjk", "\u0416_\u65E5\u672C", "\u0436_\u65E5\u672C", true},
        LetterCaseCase{"GreekSigmaInEveryForm", "\u03A3\u03C3\u03C2", "\u03C3\u03C3\u03C3", true},
        LetterCaseCase{"CapitalSharpSIsSharpS", "Stra\u1E9Ee", "stra\u00DFe", true},
        // Simple folding keeps a character one character: no "ss" for "ß".
        LetterCaseCase{"SharpSIsNotTwoLetters", "Stra\u00DFe", "Strasse", false},
        LetterCaseCase{"KelvinSignIsK", "\u212Aelvin", "kelvin", true},
        LetterCaseCase{"LongSIsS", "Ro\u017Fe", "Rose", true},
        LetterCaseCase{"CherokeeFoldsToItsCapitals", "\uAB70", "\u13A0", true},
        LetterCaseCase{"BeyondTheBasicPlane", "\U00010400", "\U00010428", true},
        // Dotted capital I has no simple folding; Turkish rules are not applied.
        LetterCaseCase{"DottedCapitalIStaysItself", "\u0130", "i", false},
        LetterCaseCase{"DifferentLetters", "B\u00FCro", "Buro", false},
        LetterCaseCase{"DifferentLengths", "Cam", "Cam A", false},
        // A byte that is no UTF-8 stays itself: it never equals the letter of the same number.
        LetterCaseCase{"BrokenUtf8IsNotALetter", "\xC4", "\u00E4", false},
        LetterCaseCase{"BrokenUtf8EqualsItself", "A\xC4\xFF", "a\xC4\xFF", true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CaseFoldTable, IsSortedAndMapsEveryUpperCaseLetterOfTheCommonScripts) {
  const auto folds = unicode_tables::CaseFolds();
  EXPECT_TRUE(std::is_sorted(folds.begin(), folds.end(),
                             [](const CaseFold& a, const CaseFold& b) { return a.from < b.from; }));
  for (char32_t c = 0x410; c <= 0x42F; ++c) EXPECT_EQ(FoldCase(c), c + 0x20) << int(c);  // А..Я
  for (char32_t c = 0x391; c <= 0x3A9; ++c) {
    if (c == 0x3A2) continue;                    // no capital final sigma
    EXPECT_EQ(FoldCase(c), c + 0x20) << int(c);  // Α..Ω
  }
  EXPECT_EQ(FoldCase(U'\u00E4'), U'\u00E4');
  EXPECT_EQ(FoldCase(U'\u65E5'), U'\u65E5');
}

}  // namespace
}  // namespace lumora::model
