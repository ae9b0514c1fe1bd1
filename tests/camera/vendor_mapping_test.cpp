// The vendor-control file format: every shipped file, the faults a hand-written file can have,
// and loading folders in which some files cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "camera/vendor/vendor_mapping.h"
#include "platform/files/utf8_path.h"
#include "support/param_names.h"
#include "support/sim_fixture.h"

namespace lumora::vendor {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(LUMORA_SOURCE_DIR) / "share" / "vendor-controls";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ShippedFiles() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kShipped))
    if (e.path().extension() == kMappingExtension) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ShippedMappingFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMappingFile, ParsesWholeAndEveryControlFitsItsPayload) {
  const fs::path path = kShipped / GetParam();
  const std::string text = ReadAll(path);
  std::vector<ControlDefinition> defs;
  std::vector<MappingProblem> problems;
  ParseMappingText(text, path.string(), defs, problems);
  for (const MappingProblem& p : problems) ADD_FAILURE() << p.Text();
  // No section was left out quietly: one definition per header.
  size_t headers = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '[') ++headers;
  EXPECT_EQ(defs.size(), headers);
  EXPECT_FALSE(defs.empty());

  std::set<std::tuple<std::string, uint16_t, int, std::string>>
      claimed;  // key, vendor, product, unit
  for (const ControlDefinition& d : defs) {
    SCOPED_TRACE(d.Key + " at line " + std::to_string(d.Line));
    // Ids and GUIDs are well formed: they read back as written.
    EXPECT_EQ(ParseGuid(FormatGuid(d.Unit)), d.Unit);
    EXPECT_NE(FormatGuid(d.Unit), "00000000-0000-0000-0000-000000000000");
    ASSERT_FALSE(d.Devices.empty());
    for (const UsbId& id : d.Devices) {
      EXPECT_NE(id.Vendor, 0);
      const bool fresh =
          claimed.emplace(d.Key, id.Vendor, id.Product.value_or(-1), FormatGuid(d.Unit)).second;
      EXPECT_TRUE(fresh) << "a camera's control is defined twice";
    }
    EXPECT_GE(d.Selector, 1);
    EXPECT_FALSE(d.Name.empty());
    // The value's bits lie inside the payload.
    const size_t lastBit = size_t{d.ByteOffset} * 8 + d.BitOffset + d.Bits;
    if (!d.ByPayload()) {
      EXPECT_LE(lastBit, size_t{d.Length} * 8);
    }
    for (const Choice& c : d.Choices) {
      SCOPED_TRACE(c.Key);
      if (c.Value) {
        EXPECT_GE(*c.Value, d.FieldMin());
        EXPECT_LE(*c.Value, d.FieldMax());
      } else {
        EXPECT_EQ(c.Payload.size(), d.Length);  // every payload has the declared length
      }
      if (!c.Before.empty()) {
        EXPECT_EQ(c.Before.size(), d.Length);
      }
    }
    // A control that cannot be read back needs choices or limits to be offered at all.
    if (!d.Readable && d.IsInteger()) {
      EXPECT_TRUE(d.Min && d.Max);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedMappingFile, ::testing::ValuesIn(ShippedFiles()),
                         [](const auto& item) { return testing::SpelledOut(item.param); });

TEST(ShippedMappings, ASharedKeyMeansTheSameChoicesOnEveryCamera) {
  const MappingLibrary library = MappingLibrary::Load({kShipped});
  EXPECT_TRUE(library.Problems().empty());
  std::map<std::string, std::vector<std::string>> choicesByKey;
  for (const ControlDefinition& d : library.Definitions()) {
    if (d.Type != ValueType::Menu && d.Type != ValueType::Boolean) continue;
    std::vector<std::string> keys;
    for (const Choice& c : d.Choices) keys.push_back(c.Key);
    std::sort(keys.begin(), keys.end());
    auto [it, added] = choicesByKey.emplace(d.Key, keys);
    // "vendor.fov=wide" works on every camera that has a field of view.
    if (!added) {
      EXPECT_EQ(it->second, keys) << d.Key << " in " << d.Source;
    }
  }
  EXPECT_EQ(choicesByKey["fov"], (std::vector<std::string>{"medium", "narrow", "wide"}));
}

// One faulty section per case, between two good ones: the fault is named with its line, and only
// its section is left out.
struct FaultCase {
  const char* name;
  const char* settings;  // the faulty section's lines after its header
  const char* says;
};

class MappingFault : public ::testing::TestWithParam<FaultCase> {};

constexpr const char* kGood = R"([good_%d]
name = Good
devices = 046d:085e
unit = 49e40215-f434-47fe-b158-0e885023e51b
selector = 5
length = 1
type = unsigned
)";

std::string Good(int n) {
  char buf[256];
  std::snprintf(buf, sizeof buf, kGood, n);
  return buf;
}

TEST_P(MappingFault, IsReportedWithItsLineAndTheRestLoads) {
  const std::string base = R"(name = Faulty
devices = 1532:0e05
unit = 23e49ed0-1178-4f31-ae52-d2fb8a8d3b48
selector = 1
length = 8
)";
  const std::string text = Good(1) + "\n[faulty]\n" + base + GetParam().settings + "\n" + Good(2);
  std::vector<ControlDefinition> defs;
  std::vector<MappingProblem> problems;
  ParseMappingText(text, "user.controls", defs, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].Message.find(GetParam().says), std::string::npos) << problems[0].Text();
  EXPECT_EQ(problems[0].Path, "user.controls");
  EXPECT_GE(problems[0].Line, 9);  // the faulty section's header or a line in it
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].Key, "good_1");
  EXPECT_EQ(defs[1].Key, "good_2");
}

const FaultCase kFaults[] = {
    {"ShortPayload", "type = menu\nchoice.on = On\npayload.on = ff 02 01\n", "3 bytes, not 8"},
    {"ShortPrecedingPacket",
     "type = menu\nchoice.on = On\nbefore.on = ff 02\npayload.on = ff 02 01 00 00 00 00 00\n",
     "before \"on\" is 2 bytes"},
    {"ValueWiderThanItsBits", "type = menu\nbits = 2\nchoice.big = Big\nvalue.big = 4\n",
     "does not fit in 2 bits"},
    {"ValuePastTheEnd", "type = unsigned\noffset = 7\nbits = 16\n", "does not fit the payload"},
    {"OffsetOutside", "type = unsigned\noffset = 8\n", "offset lies outside"},
    {"UnknownSetting", "type = boolean\ncolour = blue\n", "unknown setting \"colour\""},
    {"RepeatedSetting", "type = boolean\ntype = menu\n", "\"type\" is given twice"},
    {"NoType", "read = no\n", "no type"},
    {"BadType", "type = float\n", "the type is unsigned"},
    {"UndeclaredChoice", "type = menu\nchoice.a = A\nvalue.a = 0\nvalue.b = 1\n",
     "\"b\" is not a declared choice"},
    {"ChoiceWithoutValue", "type = menu\nchoice.a = A\n", "neither a value nor a payload"},
    {"MixedChoices",
     "type = menu\nchoice.a = A\nvalue.a = 0\nchoice.b = B\npayload.b = 00 00 00 00 00 00 00 00\n",
     "all choices are values"},
    {"BooleanWithOnePayload", "type = boolean\npayload.on = ff 02 01 00 00 00 00 00\n",
     "payload.off and payload.on"},
    {"WriteOnlyIntegerWithoutLimits", "type = unsigned\nread = no\n", "needs min and max"},
    {"MinAboveMax", "type = unsigned\nmin = 9\nmax = 3\n", "min is above max"},
    {"ButtonWithoutAction", "type = button\n", "one payload or value"},
    {"RequiresWithoutChoice", "type = boolean\nrequires = show_mode\n", "requires is key=choice"},
    {"SignedOfOneBit", "type = signed\nbits = 1\n", "2 bits"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MappingFault, ::testing::ValuesIn(kFaults),
                         [](const auto& item) { return std::string(item.param.name); });

TEST(MappingFormat, SectionsAndSettingsOutsideTheRulesAreReported) {
  const struct {
    const char* text;
    const char* says;
    int line;
  } cases[] = {
      {"name = x\n", "outside a [control] section", 1},
      {"# c\n[Field Of View]\nname = x\n", "is not a control key", 2},
      {"[fov\n", "ends with \"]\"", 1},
      {"[fov]\ndevices = 46d:85e\n", "vendor:product ids", 2},
      {"[fov]\nunit = 49e40215-f434-47fe-b158\n", "the unit is a GUID", 2},
      {"[fov]\nselector = 300\nname = x\ndevices = 046d:*\n"
       "unit = {49E40215-F434-47FE-B158-0E885023E51B}\nlength = 1\ntype = boolean\n",
       "selector is a number from 1 to 255", 1},
  };
  for (const auto& c : cases) {
    std::vector<ControlDefinition> defs;
    std::vector<MappingProblem> problems;
    ParseMappingText(c.text, "f.controls", defs, problems);
    ASSERT_FALSE(problems.empty()) << c.text;
    EXPECT_NE(problems[0].Message.find(c.says), std::string::npos) << problems[0].Text();
    EXPECT_EQ(problems[0].Line, c.line) << c.text;
    EXPECT_TRUE(defs.empty());
  }
}

TEST(MappingFormat, ChoicesKeepTheirOrderAndABooleanIsOffThenOn) {
  std::vector<ControlDefinition> defs;
  std::vector<MappingProblem> problems;
  ParseMappingText(R"([hdr]
name = HDR
devices = 1532:0e05 1532:*
unit = {23E49ED0-1178-4F31-AE52-D2FB8A8D3B48}
selector = 1
length = 8
type = boolean
read = no
payload.on = ff 02 01 00 00 00 00 00
payload.off = ff 02 00 00 00 00 00 00
[tilt]
name = Tilt
devices = 046d:0853
unit = ffe52d21-8030-4e2c-82d9-f587d00540bd
selector = 1
length = 4
offset = 2
bits = 16
type = signed
)",
                   "f.controls", defs, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].Text();
  ASSERT_EQ(defs.size(), 2u);
  const ControlDefinition& hdr = defs[0];
  EXPECT_EQ(FormatGuid(hdr.Unit), "23e49ed0-1178-4f31-ae52-d2fb8a8d3b48");
  EXPECT_EQ(GuidBytes(hdr.Unit)[0], 0xd0);  // Data1 little-endian, as descriptors hold it
  ASSERT_EQ(hdr.Choices.size(), 2u);
  EXPECT_EQ(hdr.Choices[0].Key, "off");
  EXPECT_EQ(hdr.Choices[1].Payload[2], 1);
  EXPECT_TRUE(hdr.Matches(0x1532, 0x0e05));
  bool exact = true;
  EXPECT_TRUE(hdr.Matches(0x1532, 0x1234, &exact));
  EXPECT_FALSE(exact);
  EXPECT_EQ(defs[1].FieldMin(), -32768);
  EXPECT_EQ(defs[1].FieldMax(), 32767);
}

TEST(MappingLibrary, AFileThatCannotBeReadIsReportedOnceWithItsPathAndTheRestLoad) {
  lumora::testing::TempDir shipped, user;
  std::ofstream(shipped.File("a.controls")) << Good(1);
  fs::create_directory(shipped.File("b.controls"));  // not a file
  std::ofstream(shipped.File("c.controls"), std::ios::binary) << std::string(
      "\x7f"
      "ELF\0\0",
      6);
  std::ofstream(shipped.File("notes.txt")) << "not a mapping file";
  std::ofstream(user.File("z.controls")) << Good(2);
  const MappingLibrary library = MappingLibrary::Load(
      {fs::path(shipped.Path()), fs::path(shipped.Path()) / "missing", fs::path(user.Path())});
  ASSERT_EQ(library.Problems().size(), 2u);
  // Paths as the system writes them (Windows joins with a backslash), in UTF-8.
  const auto named = [](const lumora::testing::TempDir& dir, const char* name) {
    return lumora::platform::Utf8FromPath(fs::path(dir.Path()) / name);
  };
  EXPECT_EQ(library.Problems()[0].Text(),
            named(shipped, "b.controls") + ": cannot be read: not a regular file");
  EXPECT_EQ(library.Problems()[1].Text(),
            named(shipped, "c.controls") + ": cannot be read: not a text file");
  ASSERT_EQ(library.Definitions().size(), 2u);
  EXPECT_EQ(library.Definitions()[1].Source, named(user, "z.controls"));
}

TEST(MappingLibrary, FolderAndFileNamesInAnyScriptLoadAndAreReportedInUtf8) {
  lumora::testing::TempDir dir;
  const fs::path folder = fs::path(dir.Path()) / lumora::platform::PathFromUtf8("Kamera-Ü-カメラ");
  fs::create_directory(folder);
  std::ofstream(folder / lumora::platform::PathFromUtf8("réglages.controls")) << Good(1);
  std::ofstream(folder / lumora::platform::PathFromUtf8("ß.controls")) << "[bad key]\n";
  const MappingLibrary library = MappingLibrary::Load({folder});
  ASSERT_EQ(library.Definitions().size(), 1u);
  const std::string& source = library.Definitions()[0].Source;
  EXPECT_NE(source.find("Kamera-Ü-カメラ"), std::string::npos) << source;
  EXPECT_TRUE(source.ends_with("réglages.controls")) << source;
  ASSERT_FALSE(library.Problems().empty());
  EXPECT_NE(library.Problems()[0].Text().find("Kamera-Ü-カメラ"), std::string::npos);
}

TEST(MappingLibrary, AUsersDefinitionWinsAndAnExactProductBeatsAVendorsWildcard) {
  std::vector<ControlDefinition> defs(4);
  for (size_t i = 0; i < defs.size(); ++i) {
    defs[i].Key = i < 3 ? "led_mode" : "fov";
    defs[i].Source = "file" + std::to_string(i);
  }
  defs[0].Devices = {{0x046d, 0x085e}};        // shipped, exact
  defs[1].Devices = {{0x046d, std::nullopt}};  // shipped, every product
  defs[2].Devices = {{0x046d, 0x085e}};        // the user's, exact
  defs[3].Devices = {{0x1532, 0x0e05}};        // another camera
  const MappingLibrary library(defs);
  const auto groups = library.CandidatesFor(0x046d, 0x085e);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].size(), 3u);
  EXPECT_EQ(groups[0][0]->Source, "file2");
  EXPECT_EQ(groups[0][1]->Source, "file0");
  EXPECT_EQ(groups[0][2]->Source, "file1");
  EXPECT_EQ(library.CandidatesFor(0x046d, 0x0001)[0][0]->Source, "file1");
}

}  // namespace
}  // namespace lumora::vendor
