// Which of the first two parameters turn on which switch.
#include "profiles/command_line.h"

#include <gtest/gtest.h>

namespace lumora::profiles {
namespace {

// Runs a table of argument lists through the four switch functions, then compares the help text of
// the two editions line by line. Each row carries the expected answer of all four functions, so it
// also shows which switches must stay off. The name field becomes the suffix of the test name, so
// it has to be unique in the table and made of letters, digits and underscores.
struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  bool trace, help, silent;
  std::vector<std::string> files;
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, AreRecognisedByTheirRules) {
  const SwitchCase& c = GetParam();
  EXPECT_EQ(HasTraceSwitch(c.args), c.trace);
  EXPECT_EQ(HasHelpSwitch(c.args), c.help);
  EXPECT_EQ(HasSilentSwitch(c.args), c.silent);
  EXPECT_EQ(FileSwitchNames(c.args), c.files);
}

// A file name is cut at a fixed position, not after the colon: "-file:" has six characters, so
// "x-file:C:\p.ccs" loses "x-file" and keeps ":C:\p.ccs". A bare "-file:" still yields one entry,
// the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Switches,
    ::testing::Values(
        SwitchCase{"None", {}, false, false, false, {}},
        SwitchCase{
            "SilentThenFile", {"-silent", "-file:/p/a b.ccs"}, false, false, true, {"/p/a b.ccs"}},
        SwitchCase{"FileThenSilent", {"-file:x.ccs", "-silent"}, false, false, true, {"x.ccs"}},
        SwitchCase{"CapitalSilentIsNotSilent", {"-Silent"}, false, false, false, {}},
        SwitchCase{"HelpAnywhereInside", {"-helpme"}, false, true, false, {}},
        SwitchCase{"FileAnywhereTakesFromSeventhCharacter",
                   {"x-file:C:\\p.ccs"},
                   false,
                   false,
                   false,
                   {":C:\\p.ccs"}},
        SwitchCase{"BothCarryAFile",
                   {"-file:a.ccs", "-file:b.ccs"},
                   false,
                   false,
                   false,
                   {"a.ccs", "b.ccs"}},
        SwitchCase{"BareFileSwitch", {"-file:"}, false, false, false, {""}},
        SwitchCase{"TraceExactOnly", {"-trace", "-tracex"}, true, false, false, {}},
        SwitchCase{"CapitalTraceIsNotTrace", {"-TRACE"}, false, false, false, {}},
        SwitchCase{"ThirdParameterIgnored", {"a", "b", "-silent"}, false, false, false, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HelpLines, NameTheVersionAndTheSwitchesOfEachProgram) {
  std::vector<std::string> desktop = HelpLines(Edition::Desktop);
  // An assertion that stops the test, because the lines below index up to 11.
  ASSERT_EQ(desktop.size(), 14u);
#ifdef _WIN32
  EXPECT_EQ(desktop[2], "-file:\"c:\\users\\dauser\\dadocuments\\myprofile.ccs\"");
#else
  EXPECT_EQ(desktop[2], "-file:\"~/Documents/Lumora6/myprofile.ccs\"");
#endif
  EXPECT_EQ(desktop[5], "-trace");
  EXPECT_EQ(desktop[9],
            "1 - The camera reported an error while the values were written; some may be applied");
  EXPECT_EQ(desktop[11],
            "8 - This profile has no cam name or ID stored. It is not compatible with Lumora V7 "
            "automation - save new settings first");
  std::vector<std::string> web = HelpLines(Edition::Web);
  // This is the counterpart of desktop[11]: without the "-trace" line at index 5, later lines move
  // up by one.
  EXPECT_EQ(web[10],
            "8 - This profile has no cam name or ID stored. It is not compatible with Lumora V5 "
            "automation - save new settings first");
#ifndef _WIN32
  EXPECT_EQ(web[2], "-file:\"~/Documents/Lumoraweb/myprofile.ccs\"");
#endif
  // Otherwise the same lines, less the trace switch the web edition does not have.
  desktop.erase(desktop.begin() + 5);
  // The two lines that differ by edition are overwritten, so the comparison covers the number of
  // lines and the other twelve or so texts.
  web[10] = desktop[10];
  web[2] = desktop[2];
  EXPECT_EQ(web, desktop);
}

}  // namespace
}  // namespace lumora::profiles
