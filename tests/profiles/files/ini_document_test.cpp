// The private-profile rules on INI text: finding keys, reading numbers, changing keys in place.
#include "profiles/files/ini_document.h"
#include "support/param_names.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lumora::profiles {
namespace {

// Checks the INI rules on text in memory, without touching a disk. Documents are parsed from
// literals, queried by section and key, changed, and compared through Text(), which ends each line
// with CR LF whatever the input used. Number parsing is tested on its own first, where an empty
// expected value means the text is no integer; ReadInteger then answers such text with the
// caller's default.
struct IntegerCase {
  const char* text;
  std::optional<int32_t> expected;
};

class IniInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, ParsesWholeValuesOnly) {
  EXPECT_EQ(ParseIniInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

// Hexadecimal text may fill all 32 bits and is taken as a bit pattern, so 0xFFFFFFFF is -1, while
// decimal 2147483648 is one past the maximum and refused. 0x96 is 9 * 16 + 6 = 150. Space around a
// number is dropped, but space inside it, as in "- 1", is an error. Texts like "-6" are not valid
// test names, hence SpelledOut.
INSTANTIATE_TEST_SUITE_P(
    Values, IniInteger,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"-6", -6}, IntegerCase{"+12", 12},
                      IntegerCase{"  42\t", 42}, IntegerCase{"0x96", 150}, IntegerCase{"$FF", 255},
                      IntegerCase{"0xFFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", {}},
                      IntegerCase{"0x100000000", {}}, IntegerCase{"", {}}, IntegerCase{"-", {}},
                      IntegerCase{"abc", {}}, IntegerCase{"12abc", {}}, IntegerCase{"1 2", {}},
                      IntegerCase{"- 1", {}}, IntegerCase{"1.5", {}}, IntegerCase{"0x", {}}),
    [](const auto& test) { return lumora::testing::SpelledOut(test.param.text); });

TEST(IniDocument, FindsSectionsAndKeysWithoutRegardToLetterCase) {
  const IniDocument doc = IniDocument::Parse(
      "; comment=1\r\n"
      "orphan=before any section\r\n"
      "[Camera Settings]\r\n"
      "  BRIGHTNESS =  120  \r\n"
      "quoted=\"  padded  \"\r\n"
      "single='x'\r\n"
      "empty=\r\n"
      ";Contrast=5\r\n"
      "[ camera settings ]\r\n"
      "Contrast=7\r\n"
      "[Other]\r\n"
      "Brightness=1\r\n");
  EXPECT_EQ(doc.ReadString("camera SETTINGS", "brightness", "-"), "120");
  // Quotes are the way to keep outer spaces: the pair is removed and what it encloses is not
  // trimmed.
  EXPECT_EQ(doc.ReadString("Camera Settings", "quoted", "-"), "  padded  ");
  EXPECT_EQ(doc.ReadString("Camera Settings", "single", "-"), "x");
  // A key with no value is still present, so the result is the empty string and not the default.
  EXPECT_EQ(doc.ReadString("Camera Settings", "empty", "-"), "");
  // Only the first section of a name counts; comments and keys outside sections are no keys.
  EXPECT_EQ(doc.ReadString("Camera Settings", "Contrast", "-"), "-");
  EXPECT_EQ(doc.ReadString("Camera Settings", "orphan", "-"), "-");
  EXPECT_EQ(doc.ReadString("Missing", "Brightness", "-"), "-");
  // The second "[ camera settings ]" matches the first after trimming and ignoring case, so the
  // name is listed once, in its first spelling.
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"Camera Settings", "Other"}));
  EXPECT_EQ(doc.KeyNames("CAMERA settings"),
            (std::vector<std::string>{"BRIGHTNESS", "quoted", "single", "empty"}));
}

TEST(IniDocument, NumbersAndBooleansFallBackToTheDefault) {
  const IniDocument doc =
      IniDocument::Parse("[S]\nnum=-6\njunk=12abc\nblank=\non=2\noff=0\nyes=true\n");
  EXPECT_EQ(doc.ReadInteger("S", "num", 9), -6);
  EXPECT_EQ(doc.ReadInteger("S", "junk", 9), 9);
  EXPECT_EQ(doc.ReadInteger("S", "blank", 9), 9);
  EXPECT_EQ(doc.ReadInteger("S", "none", 9), 9);
  // A number other than zero counts as true, not just 1.
  EXPECT_TRUE(doc.ReadBool("S", "on", false));
  EXPECT_FALSE(doc.ReadBool("S", "off", true));
  EXPECT_TRUE(doc.ReadBool("S", "yes", true));  // not a number: the default
  EXPECT_FALSE(doc.ReadBool("S", "yes", false));
}

TEST(IniDocument, ReadsAnyMixtureOfLineEnds) {
  // CR, LF and CR LF each end one line. After "c=3" come an LF and a CR LF, which makes one empty
  // line, and "d=4" gains the line end it lacked.
  const IniDocument doc = IniDocument::Parse("[S]\ra=1\nb=2\r\nc=3\n\r\nd=4");
  EXPECT_EQ(doc.ReadInteger("S", "a", 0), 1);
  EXPECT_EQ(doc.ReadInteger("S", "b", 0), 2);
  EXPECT_EQ(doc.ReadInteger("S", "c", 0), 3);
  EXPECT_EQ(doc.ReadInteger("S", "d", 0), 4);
  EXPECT_EQ(doc.Text(), "[S]\r\na=1\r\nb=2\r\nc=3\r\n\r\nd=4\r\n");
}

TEST(IniDocument, WritesInPlaceAppendsToTheSectionAndKeepsEverythingElse) {
  IniDocument doc = IniDocument::Parse(
      "; my camera\n"
      "[camera settings]\n"
      "BRIGHTNESS = 5\n"
      "junk line\n"
      "Contrast=3\n"
      "\n"
      "; next one\n"
      "[Other]\n"
      "x=1\n");
  doc.WriteInteger("Camera Settings", "brightness", 9);  // keeps the file's spelling
  doc.WriteString("Camera Settings", "Hue", "-4");       // after the section's last key
  doc.WriteBool("New", "Flag", true);                    // new section at the end
  doc.WriteString("other", "X", "2");
  // Only changed lines are rewritten, which is why "BRIGHTNESS = 5" loses its spaces. Hue goes
  // directly after Contrast, so the blank line and the "; next one" comment stay with the section
  // they introduce.
  EXPECT_EQ(doc.Text(),
            "; my camera\r\n"
            "[camera settings]\r\n"
            "BRIGHTNESS=9\r\n"
            "junk line\r\n"
            "Contrast=3\r\n"
            "Hue=-4\r\n"
            "\r\n"
            "; next one\r\n"
            "[Other]\r\n"
            "x=2\r\n"
            "[New]\r\n"
            "Flag=1\r\n");
}

TEST(IniDocument, KeepsAByteOrderMark) {
  // The mark has to be set aside before parsing; left in the first line, it would stand before the
  // bracket and hide the section. Text() puts it back.
  IniDocument doc = IniDocument::Parse("\xEF\xBB\xBF[S]\r\na=1\r\n");
  EXPECT_EQ(doc.ReadInteger("S", "a", 0), 1);
  doc.WriteInteger("S", "a", 2);
  EXPECT_EQ(doc.Text(), "\xEF\xBB\xBF[S]\r\na=2\r\n");
}

// One write that must fail. The section, key or value at fault differs by row, while the other
// parts are acceptable.
struct BadWrite {
  const char* name;
  std::string section, key, value;
};

class IniDocumentRefuses : public ::testing::TestWithParam<BadWrite> {};

// What would not read back as written is refused, and the document stays as it was.
TEST_P(IniDocumentRefuses, NamesAndValuesThatWouldChangeTheFileStructure) {
  IniDocument doc = IniDocument::Parse("[S]\r\na=1\r\n");
  EXPECT_THROW(doc.WriteString(GetParam().section, GetParam().key, GetParam().value), IniError);
  // The refusal has to come before any change, so that a caller who catches the error still holds
  // a usable document.
  EXPECT_EQ(doc.Text(), "[S]\r\na=1\r\n");
}

// Each row would read back as something else. Key "a=b" with value "1" would give the line
// "a=b=1", which is key "a" with value "b=1"; "[x]" would start a section, ";x" would be a
// comment, and " " is empty once trimmed. The explicit length 2 keeps the NUL in the value.
INSTANTIATE_TEST_SUITE_P(Cases, IniDocumentRefuses,
                         ::testing::Values(BadWrite{"ValueWithLineBreak", "S", "a", "1\r\n[Evil]"},
                                           BadWrite{"ValueWithNul", "S", "a",
                                                    std::string("1\0", 2)},
                                           BadWrite{"KeyWithEquals", "S", "a=b", "1"},
                                           BadWrite{"KeyLikeASection", "S", "[x]", "1"},
                                           BadWrite{"KeyLikeAComment", "S", ";x", "1"},
                                           BadWrite{"EmptyKey", "S", " ", "1"},
                                           BadWrite{"SectionWithLineBreak", "S\nT", "a", "1"},
                                           BadWrite{"EmptySection", "", "a", "1"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumora::profiles
