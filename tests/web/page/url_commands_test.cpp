// URL commands over HTTP against simulated cameras: each case starts with "Cam A" active, sends
// one request and checks the cameras' state file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "url_command_cases.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

class UrlCommandTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlCommandTest, ChangesTheCamerasAsTheCommandSays) {
  const UrlCase& c = GetParam();
  WebHarness web;
  web.Start();
  const std::string page = web.Get(c.path);
  EXPECT_NE(page.find("<select name=\"SetCamera\""), std::string::npos) << "page returned";
  for (const Expect& e : c.expect) {
    EXPECT_EQ(web.Control(e.cam, e.family, e.control)[e.field], e.value)
        << "camera " << e.cam << " " << e.control << " " << e.field;
  }
  EXPECT_EQ(web.ActiveCam(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Web, UrlCommandTest, ::testing::ValuesIn(kUrlCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct MethodCase {
  const char* name;
  std::string method;
  std::string target;
  std::string body;
  int status;
  int brightness;  // after the request; 128 when nothing ran
};

// Only GET runs URL commands and only POST runs form fields; any other method gets the page (the
// API answers 405), so a HEAD, a prefetch's OPTIONS or a PUT changes nothing.
const std::vector<MethodCase> kMethodCases = {
    {"GetRunsTheCommand", "GET", "/set?bn=5", "", 200, 5},
    {"HeadDoesNot", "HEAD", "/set?bn=5", "", 200, 128},
    {"OptionsDoesNot", "OPTIONS", "/inc?bn", "", 200, 128},
    {"PutDoesNot", "PUT", "/set?bn=5", "Brightness=6", 200, 128},
    {"DeleteDoesNot", "DELETE", "/dec?bn", "", 200, 128},
    {"PatchDoesNot", "PATCH", "/", "Brightness=6", 200, 128},
    {"PostRunsTheFormFieldsOnly", "POST", "/set?bn=5", "Brightness=6", 200, 6},
    {"PutToTheApiIsRefused", "PUT", "/api/set", "bn=5", 405, 128},
    {"DeleteOfTheApiIsRefused", "DELETE", "/api/camera", "", 405, 128},
    {"HeadOfTheApiReads", "HEAD", "/api/camera", "", 200, 128},
};

class RequestMethod : public ::testing::TestWithParam<MethodCase> {};

TEST_P(RequestMethod, RunsCommandsOnlyForItsOwnMethod) {
  const MethodCase& c = GetParam();
  WebHarness web;
  web.Start();
  const std::string answer = RawExchange(
      web.Port(), c.method + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                      std::to_string(c.body.size()) + "\r\nConnection: close\r\n\r\n" + c.body);
  EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], c.brightness);
  if (c.status == 405) {
    EXPECT_NE(answer.find("\r\nAllow: "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Web, RequestMethod, ::testing::ValuesIn(kMethodCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The page makes profile names of any script; a link or a typed address sends them
// percent-encoded, and the command decodes them as the form's posts do. A name that matches no
// profile is told.
TEST(UrlCommands, AProfileNameIsDecodedAndAnUnknownOneIsTold) {
  WebHarness web;
  web.Start();
  web.Post("fname=%D0%92%D0%B5%D1%87%D0%B5%D1%80&NewProfile=New+Profile");
  EXPECT_NE(web.LastMessage().find("Вечер created and saved"), std::string::npos)
      << web.LastMessage();
  web.Get("/set?bn=10");
  const std::string page = web.Get("/set?profile=%D0%92%D0%B5%D1%87%D0%B5%D1%80");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_NE(web.LastMessage().find("Вечер loaded"), std::string::npos) << web.LastMessage();
  EXPECT_EQ(web.ActiveProfileName(), "Вечер");

  web.Get("/set?bn=10,pr=Morgen%5Fneu");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 10);
  EXPECT_NE(web.LastMessage().find("Profile Morgen_neu not found - nothing loaded"),
            std::string::npos)
      << web.LastMessage();
  web.OnUi([](web::WebApp&, RecordingView& view) {
    ASSERT_FALSE(view.log.empty());
    EXPECT_NE(view.log.back().find("Morgen_neu not found"), std::string::npos);
  });
  // Values other than names decode too; "+" stays a plus.
  web.Get("/set?bn=%2B42");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 42);
}

TEST(UrlCommands, IncreaseAtTheMaximumChangesNothing) {
  WebHarness web;
  web.Start();
  web.Get("/set?bn=255");
  web.Get("/inc?brightness");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 255);
}

TEST(UrlCommands, CameraSwitchIsLoggedAndShownOnLaterPages) {
  WebHarness web;
  web.Start();
  web.Get("/set?cam=1");
  EXPECT_NE(web.LastMessage().find("Camera changed to Cam B"), std::string::npos);
  const std::string page = web.Get("/");
  EXPECT_NE(page.find("<option value=\"Cam B\" selected>"), std::string::npos);
  EXPECT_NE(page.find("Camera changed to Cam B"), std::string::npos);
}

TEST(UrlCommands, ProfileLoadsOnlyAProfileOfTheActiveCamera) {
  WebHarness web;
  web.Start();
  // "Evening" exists for Cam B only; Cam A is active on the last page.
  web.Get("/set?cam=1,bn=40");
  web.Post("SetCamera=Cam+B&fname=Evening&NewProfile=New+Profile");
  web.Get("/set?cam=0");
  web.Get("/set?bn=90");
  web.Get("/set?pr=Evening");  // Cam A has no such profile
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 90);

  // Switching and loading in one command: the profile is looked up for the new camera.
  web.Get("/set?cam=1,bn=200,profile=Evening");
  EXPECT_EQ(web.Control(1, kVpa, "Brightness")["value"], 40);
  EXPECT_EQ(web.ActiveProfileName(), "Evening");
  EXPECT_NE(web.LastMessage().find("Evening loaded"), std::string::npos);
}

TEST(UrlCommands, ProfileNameMatchesItsLetterCaseFirst) {
  WebHarness web;
  web.Start();
  web.Post("fname=Morning&NewProfile=New+Profile");  // brightness 128
  web.Get("/set?bn=3");
  web.Post("fname=morning&NewProfile=New+Profile");  // brightness 3
  web.Get("/set?bn=50");
  web.Get("/set?PR=Morning");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  web.Get("/set?pr=morning");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 3);
  EXPECT_EQ(web.ActiveProfileName(), "morning");
  // No exact match: the first in the listing ("Morning" sorts before "morning").
  web.Get("/set?pr=MORNING");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_EQ(web.ActiveProfileName(), "Morning");
  // The value is decoded: "%4D" is "M".
  web.Get("/set?bn=50,pr=%4Dorning");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 128);
  EXPECT_EQ(web.ActiveProfileName(), "Morning");
}

// Letter case in every script, as a bookmark or a button panel may spell a profile, in URL
// commands and in the JSON API alike.
TEST(UrlCommands, ProfileNamesInAnyScriptIgnoreLetterCase) {
  WebHarness web;
  web.Start();
  web.Get("/set?bn=77");
  web.Post("fname=B\u00FCro_\u65E5\u672C_\u0416&NewProfile=New+Profile");
  web.Get("/set?bn=5");
  web.Get("/set?pr=b\u00FCro_\u65E5\u672C_\u0436");
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 77);
  EXPECT_EQ(web.ActiveProfileName(), "B\u00FCro_\u65E5\u672C_\u0416");

  web.Get("/set?bn=5");
  auto r = web.Client().Post("/api/set", "PROF=B\u00DCRO_\u65E5\u672C_\u0416", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(web.Control(0, kVpa, "Brightness")["value"], 77);
}

TEST(UrlCommands, ConcurrentRequestsAreHandledOneAtATime) {
  WebHarness web;
  web.Start();
  constexpr int kClients = 8;
  constexpr int kEach = 10;
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&] {
      httplib::Client c("127.0.0.1", web.Port());
      c.set_keep_alive(true);
      for (int n = 0; n < kEach; ++n) EXPECT_TRUE(c.Get("/inc?ct"));
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(web.Control(0, kVpa, "Contrast")["value"], 32 + kClients * kEach);
}

}  // namespace
}  // namespace lumora::testing
