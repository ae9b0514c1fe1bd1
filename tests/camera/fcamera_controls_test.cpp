// The driver calls each TFCamera property makes, in order, against gmock interfaces.
#include <gtest/gtest.h>

#include "camera/fcamera.h"
#include "support/capture_mocks.h"

namespace lumora::camera {
namespace {

using lumora::testing::FakeCaptureSystem;
using lumora::testing::MockControl;
using lumora::testing::MockFilter;
using lumora::testing::MockPropertySet;
using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::StrictMock;
namespace hr = capture::hr;

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    auto system = std::make_shared<FakeCaptureSystem>();
    system->Add({{"DevicePath", "usb-1"}, {"FriendlyName", "Cam"}}, filter);
    ON_CALL(*filter, QueryVideoProcAmp()).WillByDefault(Return(amp));
    ON_CALL(*filter, QueryCameraControl()).WillByDefault(Return(cc));
    CameraSettings s;
    s.System = system;
    camera = std::make_unique<TFCamera>(std::move(s));
    camera->SetDeviceName("Cam");
  }
  static auto Reads(int32_t value, int32_t flags, capture::HRESULT r = hr::kOk) {
    return DoAll(SetArgReferee<1>(value), SetArgReferee<2>(flags), Return(r));
  }

  std::shared_ptr<NiceMock<MockFilter>> filter = std::make_shared<NiceMock<MockFilter>>();
  std::shared_ptr<StrictMock<MockControl>> amp = std::make_shared<StrictMock<MockControl>>();
  std::shared_ptr<StrictMock<MockControl>> cc = std::make_shared<StrictMock<MockControl>>();
  std::unique_ptr<TFCamera> camera;
};

TEST_F(Controls, WritingAValueKeepsTheFlagsRead) {
  InSequence seq;
  EXPECT_CALL(*amp, Get(0, _, _)).WillOnce(Reads(50, 1));
  EXPECT_CALL(*amp, Set(0, 10, 1)).WillOnce(Return(hr::kOk));
  camera->SetBrightness(10);
}

TEST_F(Controls, SwitchingAutoOffWritesTheCurrentValueWithManualFlags) {
  InSequence seq;
  EXPECT_CALL(*cc, Get(4, _, _)).WillOnce(Reads(-6, 1));
  EXPECT_CALL(*cc, Set(4, -6, 2)).WillOnce(Return(hr::kOk));
  camera->SetExposureAuto(false);
  EXPECT_CALL(*cc, Get(6, _, _)).WillOnce(Reads(40, 2));
  EXPECT_CALL(*cc, Set(6, 40, 1)).WillOnce(Return(hr::kOk));
  camera->SetFocusAuto(true);
}

TEST_F(Controls, AutoReadsTrueOnlyForExactlyTheAutomaticFlag) {
  EXPECT_CALL(*amp, Get(7, _, _)).WillOnce(Reads(0, 1)).WillOnce(Reads(0, 3)).WillOnce(Reads(0, 2));
  EXPECT_TRUE(camera->WhiteBalanceAuto());
  EXPECT_FALSE(camera->WhiteBalanceAuto());
  EXPECT_FALSE(camera->WhiteBalanceAuto());
}

TEST_F(Controls, RangeCapabilityWord) {
  EXPECT_CALL(*amp, GetRange(9, _, _, _, _, _))
      .WillOnce(DoAll(SetArgReferee<1>(-5), SetArgReferee<2>(100), SetArgReferee<3>(5),
                      SetArgReferee<4>(10), SetArgReferee<5>(3), Return(hr::kOk)))
      .WillOnce(DoAll(SetArgReferee<5>(2), Return(hr::kOk)));
  const TFRange r = camera->GainRange();
  EXPECT_EQ(r.Min, -5);
  EXPECT_EQ(r.Max, 100);
  EXPECT_EQ(r.Delta, 5);
  EXPECT_EQ(r.Default, 10);
  EXPECT_TRUE(r.Auto && r.Manual);
  const TFRange manual = camera->GainRange();
  EXPECT_FALSE(manual.Auto);
  EXPECT_TRUE(manual.Manual);
}

TEST_F(Controls, SupportProbeAndFailures) {
  EXPECT_CALL(*amp, Get(2, _, _))
      .WillOnce(Return(hr::kPropIdUnsupported))
      .WillOnce(Return(hr::kPropSetUnsupported))
      .WillOnce(Return(hr::kFail))
      .WillOnce(Return(hr::kFail))
      .WillOnce(Return(hr::kFail));
  // Asked only when the value did not say "unsupported".
  EXPECT_CALL(*amp, GetRange(2, _, _, _, _, _))
      .WillOnce(Return(hr::kOk))
      .WillOnce(Return(hr::kPropIdUnsupported));
  EXPECT_FALSE(camera->HueSupported());
  EXPECT_FALSE(camera->HueSupported());
  EXPECT_TRUE(camera->HueSupported());  // a generic failure still counts as supported
  // A driver that fails the value of a property it lacks, and says so only to the range (Wine's
  // capture filter), lacks it: as the snapshot reads it.
  EXPECT_FALSE(camera->HueSupported());
  try {
    camera->Hue();
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), hr::kFail);
    EXPECT_STREQ(e.what(), "Unspecified error");
  }
}

TEST_F(Controls, DriverFailuresCarryTheCaptureLayersText) {
  EXPECT_CALL(*amp, Get(0, _, _)).WillOnce(Return(hr::kDeviceNotConnected));
  try {
    camera->Brightness();
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), hr::kDeviceNotConnected);
    EXPECT_STREQ(e.what(), "The camera is not connected any more.");
  }
}

TEST_F(Controls, MissingInterface) {
  ON_CALL(*filter, QueryCameraControl()).WillByDefault(Return(nullptr));
  EXPECT_FALSE(camera->PanSupported());
  for (auto read : {+[](TFCamera& c) { c.Pan(); }, +[](TFCamera& c) { c.FocalLength(); }}) {
    try {
      read(*camera);
      FAIL();
    } catch (const EFCameraError& e) {
      EXPECT_STREQ(e.what(), "Cannot retrieve 'IAMCameraControl' interface");
    }
  }
}

TEST_F(Controls, InterfacesAreQueriedOncePerBinding) {
  EXPECT_CALL(*filter, QueryVideoProcAmp()).Times(1).WillOnce(Return(amp));
  EXPECT_CALL(*amp, Get(_, _, _)).Times(3).WillRepeatedly(Reads(1, 2));
  camera->Brightness();
  camera->Contrast();
  camera->Gamma();
}

TEST_F(Controls, PowerLineFrequencyValueMap) {
  EXPECT_CALL(*amp, Get(13, _, _))
      .WillOnce(Reads(5, 2))
      .WillOnce(Reads(3, 2))
      .WillOnce(Reads(0, 1))
      .WillOnce(Reads(0, 2));
  EXPECT_EQ(camera->PowerLineFrequency(), TFPowerLineFrequency::PfUnknown);
  EXPECT_EQ(camera->PowerLineFrequency(), TFPowerLineFrequency::PfAuto);
  EXPECT_CALL(*amp, Set(13, 2, 1)).WillOnce(Return(hr::kOk));
  camera->SetPowerLineFrequency(TFPowerLineFrequency::Pf60Hz);
  EXPECT_CALL(*amp, Set(13, 0, 2)).WillOnce(Return(hr::kOk));
  camera->SetPowerLineFrequency(TFPowerLineFrequency::PfUnknown);
}

TEST_F(Controls, LowLightAndColorEnabledAreRawAndBoolean) {
  EXPECT_CALL(*cc, Get(19, _, _)).WillOnce(Reads(1, 2)).WillOnce(Reads(1, 2));
  EXPECT_EQ(camera->AutoExposurePriority_aka_LowLightComp(), 1);
  EXPECT_CALL(*cc, Set(19, 0, 2)).WillOnce(Return(hr::kOk));
  camera->SetAutoExposurePriority_aka_LowLightComp(0);
  EXPECT_CALL(*amp, Get(6, _, _)).WillOnce(Reads(2, 2));
  EXPECT_TRUE(camera->ColorEnabled());
}

class PropertySets : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    ON_CALL(*filter, QueryKsPropertySet(_))
        .WillByDefault(DoAll(SetArgReferee<0>(ks), Return(hr::kOk)));
  }
  std::shared_ptr<StrictMock<MockPropertySet>> ks = std::make_shared<StrictMock<MockPropertySet>>();
};

TEST_F(PropertySets, WritingFlashControlReplacesOnlyItsField) {
  InSequence seq;
  EXPECT_CALL(*ks, Get(capture::kPropSetFlash, 0u, _, 8u, _))
      .WillOnce([](const capture::Guid&, uint32_t, uint8_t* d, uint32_t, uint32_t& n) {
        const uint8_t held[8] = {2, 0, 0, 0, 1, 0, 0, 0};
        std::copy(held, held + 8, d);
        n = 8;
        return hr::kOk;
      });
  EXPECT_CALL(*ks, Set(capture::kPropSetFlash, 0u, _, 8u))
      .WillOnce([](const capture::Guid&, uint32_t, const uint8_t* d, uint32_t) {
        EXPECT_EQ(std::vector<uint8_t>(d, d + 8), (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0}));
        return hr::kOk;
      });
  camera->SetFlashControl(TFFlashControl::FcManual);
}

TEST_F(PropertySets, SupportProbeUsesOneByte) {
  EXPECT_CALL(*ks, Get(capture::kPropSetFlash, 0u, _, 1u, _))
      .WillOnce(Return(hr::kInsufficientBuffer))
      .WillOnce(Return(hr::kPropSetUnsupported));
  EXPECT_TRUE(camera->FlashModeSupported());
  EXPECT_FALSE(camera->FlashControlSupported());
}

TEST_F(PropertySets, StabilizationModeMap) {
  EXPECT_CALL(*ks, Get(capture::kPropSetVideoStabilization, 0u, _, 8u, _))
      .WillOnce([](const capture::Guid&, uint32_t, uint8_t* d, uint32_t, uint32_t&) {
        d[0] = 4;
        d[4] = 1;
        return hr::kOk;
      });
  EXPECT_EQ(camera->VideoStabilizationMode(), TFVideoStabilizationMode::VmAuto);
}

TEST_F(PropertySets, FilterWithoutPropertySetsRaisesTheStandardError) {
  ON_CALL(*filter, QueryKsPropertySet(_)).WillByDefault(Return(hr::kNoInterface));
  try {
    camera->FlashModeSupported();
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), hr::kNoInterface);
    EXPECT_STREQ(e.what(), "Interface not supported");
  }
}

class RecordingPresenter : public PropertyDialogPresenter {
 public:
  void ShowModal(const std::string& caption, capture::PropertyPages&,
                 const std::vector<capture::DeviceControl>& controls) override {
    captions.push_back(caption);
    shown = controls.size();
  }
  std::vector<std::string> captions;
  size_t shown = 0;
};

class FixedPages : public capture::PropertyPages {
 public:
  capture::HRESULT GetPages(std::vector<capture::DeviceControl>& c) override {
    c.resize(3);
    return hr::kOk;
  }
  capture::HRESULT SetControl(uint32_t, int64_t) override { return hr::kOk; }
};

TEST_F(Controls, PropertyDialogIsCaptionedWithTheDeviceName) {
  RecordingPresenter presenter;
  camera->SetPropertyDialogPresenter(&presenter);
  ON_CALL(*filter, QueryPropertyPages(_))
      .WillByDefault(DoAll(SetArgReferee<0>(std::make_shared<FixedPages>()), Return(hr::kOk)));
  camera->ShowPropertyDialog();
  EXPECT_EQ(presenter.captions, std::vector<std::string>{"Cam"});
  EXPECT_EQ(presenter.shown, 3u);

  camera->SetDeviceName("");
  EXPECT_THROW(camera->ShowPropertyDialog(), EFCameraError);
  EXPECT_EQ(presenter.captions.size(), 1u);
}

TEST_F(Controls, PropertyDialogWithoutPagesOrPresenter) {
  ON_CALL(*filter, QueryPropertyPages(_)).WillByDefault(Return(hr::kOk));  // no pages object
  try {
    camera->ShowPropertyDialog();
    FAIL();
  } catch (const EFCameraError& e) {
    EXPECT_STREQ(e.what(), "Cannot retrieve 'ISpecifyPropertyPages' interface");
  }
  ON_CALL(*filter, QueryPropertyPages(_))
      .WillByDefault(DoAll(SetArgReferee<0>(std::make_shared<FixedPages>()), Return(hr::kOk)));
  camera->ShowPropertyDialog();  // nobody registered to show it: returns quietly
}

}  // namespace
}  // namespace lumora::camera
