// Device list, filter, selection and binding of TFCamera, against a fake system enumerator.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/fcamera.h"
#include "support/capture_mocks.h"

namespace lumora::camera {
namespace {

using lumora::testing::CapturingDebugOutput;
using lumora::testing::FakeCaptureSystem;
using lumora::testing::MockFilter;
using ::testing::NiceMock;

// Runs the real camera class over a fake enumerator and checks which devices it lists, which one
// it binds and what it writes to the trace. Each call of the builder makes a new camera over the
// same fake system and the same debug sink, so devices added at any time are seen, and trace lines
// pile up until a test clears them. Listing goes through the device filter and hands back records;
// binding goes by the name set beforehand and hands back the filter object. The trace serves as
// evidence of which branch was taken.
class Enumeration : public ::testing::Test {
 protected:
  // The default argument turns tracing on, because the tests that look for trace lines would
  // otherwise find an empty sink.
  std::unique_ptr<TFCamera> Camera(DeviceFilter filter,
                                   std::vector<std::string> args = {"-trace"}) {
    CameraSettings s;
    s.System = system;
    s.Filter = filter;
    s.Arguments = std::move(args);
    s.Debug = &debug;
    return std::make_unique<TFCamera>(std::move(s));
  }
  // Compares whole lines, prefix included, so a text that is merely part of a longer trace line
  // does not count as found.
  bool Traced(const std::string& line) const {
    return std::find(debug.lines.begin(), debug.lines.end(),
                     "---------------> TRavelCamera " + line) != debug.lines.end();
  }

  std::shared_ptr<FakeCaptureSystem> system = std::make_shared<FakeCaptureSystem>();
  // Cameras keep a pointer to this sink. They are temporaries or locals of a test body, so they
  // are gone before the fixture and its sink are destroyed.
  CapturingDebugOutput debug;
};

TEST_F(Enumeration, NoDevicesGivesAnEmptyListWithoutEnteringTheLoop) {
  EXPECT_TRUE(Camera(DeviceFilter::Desktop)->Devices().empty());
  EXPECT_TRUE(Traced("Entered GetDevices"));
  EXPECT_FALSE(Traced("Entering While EnumMoniker"));
}

TEST_F(Enumeration, UnavailableEnumeratorGivesAnEmptyList) {
  // The device would pass the filter, so the empty list below can come only from the failing
  // enumerator.
  system->Add({{"DevicePath", "\\\\?\\usb#vid_1"}, {"FriendlyName", "Cam"}});
  system->result = capture::hr::kFail;
  EXPECT_TRUE(Camera(DeviceFilter::Desktop)->Devices().empty());
}

// Desktop accepts "usb" or "display#int" in the path, Web accepts "usb" alone. The match is
// case-sensitive: the path with "USB#VID_1234" is dropped by both. Of the five devices Desktop
// therefore keeps two and Web one.
TEST_F(Enumeration, FilterDiffersBetweenTheTwoPrograms) {
  system->Add({{"DevicePath", "\\\\?\\usb#vid_046d&pid_0825"}, {"FriendlyName", "Usb Cam"}});
  system->Add({{"DevicePath", "\\\\?\\USB#VID_1234"}, {"FriendlyName", "Capitals"}});
  system->Add({{"DevicePath", "\\\\?\\display#int3470#1"}, {"FriendlyName", "Integrated"}});
  system->Add({{"FriendlyName", "No Path"}});
  system->Add({{"DevicePath", "\\\\?\\root#virtual"}, {"FriendlyName", "Virtual"}});

  const auto desktop = Camera(DeviceFilter::Desktop)->Devices();
  ASSERT_EQ(desktop.size(), 2u);
  EXPECT_EQ(desktop[0].Name, "Usb Cam");
  EXPECT_EQ(desktop[1].Name, "Integrated");
  EXPECT_TRUE(Traced("Does not even have a device path, ignoring.."));
  EXPECT_TRUE(Traced("Has device path but neither \"USB\" nor \"display#int\", ignoring..."));
  EXPECT_TRUE(Traced("Found \"usb\" or \"display#int\" in \\\\?\\display#int3470#1"));

  // Without this the lines of the Desktop run would still be there and could satisfy a check meant
  // for Web.
  debug.lines.clear();
  const auto web = Camera(DeviceFilter::Web)->Devices();
  ASSERT_EQ(web.size(), 1u);
  EXPECT_EQ(web[0].Name, "Usb Cam");
  EXPECT_TRUE(Traced("Has device path but no USB, ignoring..."));
  EXPECT_TRUE(Traced("Found \"usb\" in \\\\?\\usb#vid_046d&pid_0825"));
}

TEST_F(Enumeration, TraceSequenceForOneDevice) {
  system->Add({{"DevicePath", "p-usb"}, {"FriendlyName", "Cam"}, {"Description", "Desc"}});
  const auto list = Camera(DeviceFilter::Web)->Devices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Path, "p-usb");
  EXPECT_EQ(list[0].Description, "Desc");
  // The order matters as well as the text. The index starts at -1 and rises to 0 with the first
  // accepted device, after which the count is 1.
  const std::vector<std::string> expected = {
      "Entered GetDevices",
      "Entering While EnumMoniker",
      " ",
      "Loop....., ItemIndex is -1",
      "We have a valid device path, now seeking for \"usb\" in DevicePath :p-usb",
      "Found \"usb\" in p-usb",
      "ItemIndex inccreased to 0",
      "Camera List number of items is now 1",
      "FriendlyName=Cam",
      "Description=Desc",
      "Exited While EnumMoniker",
      "Clean Exit from GetDevices",
  };
  std::vector<std::string> got;
  // Cuts the prefix by its length without comparing it; a line shorter than the prefix would make
  // substr throw.
  for (auto& l : debug.lines)
    got.push_back(l.substr(std::string("---------------> TRavelCamera ").size()));
  EXPECT_EQ(got, expected);
}

// A missing name does not drop a device, since only the path decides; an unreadable property bag
// does. So "a-usb" stays with an empty name, "b-usb" goes, and "c-usb" moves up to index 1.
TEST_F(Enumeration, MissingNameIsListedEmptyAndUnreadableBagIsSkipped) {
  system->Add({{"DevicePath", "a-usb"}});
  system->Add({{"DevicePath", "b-usb"}, {"FriendlyName", "B"}})->bagFails = true;
  system->Add({{"DevicePath", "c-usb"}, {"FriendlyName", "C"}});
  const auto list = Camera(DeviceFilter::Desktop)->Devices();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "");
  EXPECT_EQ(list[1].Name, "C");
}

// Position and case both count: "-trace" in third place or "-TRACE" in first place gives no line,
// and an empty argument list must be handled too.
TEST_F(Enumeration, LogmeTracesOnlyWithTraceAsFirstOrSecondArgument) {
  for (const auto& [args, traced] :
       std::vector<std::pair<std::vector<std::string>, bool>>{{{"-trace"}, true},
                                                              {{"-silent", "-trace"}, true},
                                                              {{"a", "b", "-trace"}, false},
                                                              {{"-TRACE"}, false},
                                                              {{}, false}}) {
    debug.lines.clear();
    Camera(DeviceFilter::Desktop, args)->Logme("x");
    EXPECT_EQ(debug.lines.size(), traced ? 1u : 0u) << ::testing::PrintToString(args);
  }
}

TEST_F(Enumeration, BindingTakesTheFirstMatchByNameOrPathWithoutTheFilter) {
  auto f1 = std::make_shared<NiceMock<MockFilter>>();
  auto f2 = std::make_shared<NiceMock<MockFilter>>();
  auto f3 = std::make_shared<NiceMock<MockFilter>>();
  // Both twins share a name, so the name reaches the first one added and the second is reachable
  // only by its path.
  auto d1 = system->Add({{"DevicePath", "usb-1"}, {"FriendlyName", "Twin"}}, f1);
  auto d2 = system->Add({{"DevicePath", "usb-2"}, {"FriendlyName", "Twin"}}, f2);
  system->Add({{"DevicePath", "pci-3"}, {"FriendlyName", "Hidden"}}, f3);
  auto cam = Camera(DeviceFilter::Desktop);

  cam->SetDeviceName("Twin");
  EXPECT_EQ(cam->CaptureFilter(), f1);
  cam->SetDeviceName("usb-2");
  EXPECT_EQ(cam->CaptureFilter(), f2);
  cam->SetDeviceName("Hidden");  // not listed, but binding does not filter
  EXPECT_EQ(cam->CaptureFilter(), f3);

  // The same name again keeps the binding; another one and back binds anew.
  cam->SetDeviceName("Twin");
  cam->CaptureFilter();
  cam->SetDeviceName("Twin");
  cam->CaptureFilter();
  // The first selection above bound it once and the return from "Hidden" a second time; repeating
  // "Twin" added nothing.
  EXPECT_EQ(d1->binds, 2);
  cam->SetDeviceName("usb-2");
  cam->CaptureFilter();
  cam->SetDeviceName("Twin");
  cam->CaptureFilter();
  EXPECT_EQ(d1->binds, 3);
  EXPECT_EQ(d2->binds, 2);
}

// No name set and a name that matches no device are separate failures with separate messages. FAIL
// after each call catches the case where nothing is thrown.
TEST_F(Enumeration, DeviceChecksRaiseTheirMessages) {
  auto cam = Camera(DeviceFilter::Desktop);
  try {
    cam->Brightness();
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Camera device not selected");
  }
  cam->SetDeviceName("Gone");
  try {
    cam->BrightnessSupported();
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Camera device 'Gone' not found");
  }
  // A failed bind is not remembered: the device is found once it is there.
  auto f = std::make_shared<NiceMock<MockFilter>>();
  system->Add({{"DevicePath", "usb"}, {"FriendlyName", "Gone"}}, f);
  EXPECT_EQ(cam->CaptureFilter(), f);
}

}  // namespace
}  // namespace lumora::camera
