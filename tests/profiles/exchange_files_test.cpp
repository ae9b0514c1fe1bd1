// The button-panel exchange files as both sides read and write them.
#include "profiles/exchange_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "profiles/files/atomic_file.h"
#include "support/sim_fixture.h"

namespace lumora::profiles {
namespace {

namespace fs = std::filesystem;

// Passes exchange files through a temporary folder: command text is composed or typed by hand,
// written as bytes and read back, and query results are written, compared and parsed again.
// Reading an unusable command file gives the command "nothing" and a reason in unreadable, where a
// usable file leaves that empty.
class ExchangeFileFormats : public ::testing::Test {
 protected:
  // Binary mode keeps Windows from turning each "\r\n" into "\r\r\n".
  fs::path Write(const std::string& bytes) {
    const fs::path file = fs::path(dir.Path()) / "command.cmf";
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  testing::TempDir dir;
};

TEST_F(ExchangeFileFormats, TheCommandAndItsPairAreReadAsTheClientWritesThem) {
  const ExchangeCommand request =
      ReadExchangeCommand(Write(ComposeExchangeCommand("IPC_setprofile", "Cam A - Studio")));
  EXPECT_EQ(request.command, "IPC_setprofile");
  EXPECT_EQ(request.camdata, "Cam A - Studio");
  EXPECT_EQ(request.unreadable, "");
  EXPECT_EQ(ComposeExchangeCommand("IPC_querycams"), "[IPC]\r\ncommand=IPC_querycams\r\n");
}

TEST_F(ExchangeFileFormats, MissingKeysReadAsNothingAnd42) {
  // The command key is present but in another section, so it does not count. The default "42" is a
  // value that NamesAPair rejects.
  const ExchangeCommand request =
      ReadExchangeCommand(Write("[Other]\r\ncommand=IPC_querycams\r\n"));
  EXPECT_EQ(request.command, "nothing");
  EXPECT_EQ(request.camdata, "42");
  EXPECT_FALSE(NamesAPair(request.camdata));
  EXPECT_FALSE(NamesAPair(""));
  EXPECT_FALSE(NamesAPair(" "));
  EXPECT_TRUE(NamesAPair("Cam A - Studio"));
}

TEST_F(ExchangeFileFormats, UnusableFilesReadAsNothingWithTheReason) {
  // The text has 30 bytes; length 33 adds the two written NULs and the literal's own terminator.
  // The explicit length is needed because construction would otherwise stop at the first NUL. The
  // second case exceeds the limit by those same 30 bytes.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {std::string("[IPC]\r\ncommand=IPC_querycams\r\n\0\0", 33), "not text"},
      {"[IPC]\r\ncommand=IPC_querycams\r\n" + std::string(kCommandFileLimit, ' '),
       "more than a request can"},
  };
  for (const auto& c : cases) {
    const ExchangeCommand request = ReadExchangeCommand(Write(c.bytes));
    EXPECT_EQ(request.command, "nothing") << c.reason;
    EXPECT_NE(request.unreadable.find(c.reason), std::string::npos) << request.unreadable;
  }
  EXPECT_NE(ReadExchangeCommand(fs::path(dir.Path()) / "absent.cmf").unreadable, "");
}

TEST_F(ExchangeFileFormats, TheQueryResultHasOneCrLfLinePerPairAndReadsBack) {
  const fs::path file = fs::path(dir.Path()) / "queryresult.qrs";
  const std::vector<std::string> pairs = {"Cam A - Studio", "Caméra B - Nuit"};
  WriteQueryResult(file, pairs);
  EXPECT_EQ(ReadWholeFile(file).bytes, "Cam A - Studio\r\nCaméra B - Nuit\r\n");
  EXPECT_EQ(ParseQueryResult(ReadWholeFile(file).bytes), pairs);
  // An empty list must empty the file, or pairs from the earlier query would remain.
  WriteQueryResult(file, {});
  EXPECT_EQ(ReadWholeFile(file).bytes, "");
  // The parser also takes bare line feeds and a last line without a line end.
  EXPECT_EQ(ParseQueryResult("a - b\nc - d"), (std::vector<std::string>{"a - b", "c - d"}));
}

}  // namespace
}  // namespace lumora::profiles
