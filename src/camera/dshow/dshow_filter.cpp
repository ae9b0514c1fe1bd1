/*
 * Answers the capture layer's questions about one bound camera by asking its DirectShow filter for
 * the matching COM interface and wrapping what comes back. Each query makes a new wrapper. The two
 * control queries, the video stream and the extension units come back as null when the filter
 * lacks them, while the property set and the property pages report an HRESULT instead. This
 * object, the pages and the stream share the filter by COM reference, but they hold the ComFactory
 * by plain reference, so the factory must outlive them.
 */
#include "camera/dshow/dshow_filter.h"

#include <objbase.h>
#include <ocidl.h>

#include "camera/dshow/dshow_capture_pin.h"
#include "camera/dshow/dshow_controls.h"
#include "camera/dshow/dshow_extension_units.h"
#include "camera/dshow/dshow_video_stream.h"
#include "platform/files/wide_text.h"

namespace lumora::dshow {
namespace {

using capture::HRESULT;

// The driver's own property pages, shown in the system's property frame.
class DshowPropertyPages final : public capture::PropertyPages {
 public:
  DshowPropertyPages(ComPtr<ISpecifyPropertyPages> pages, ComPtr<IBaseFilter> filter,
                     ComFactory& factory)
      : pages_(std::move(pages)), filter_(std::move(filter)), factory_(factory) {}

  // The pages are the driver's; there is no list of controls to generate a dialog from.
  HRESULT GetPages(std::vector<capture::DeviceControl>&) override { return E_NOTIMPL; }
  HRESULT SetControl(uint32_t, int64_t) override { return E_NOTIMPL; }

  // The page ids are an array that the driver allocates and this method must free on each way out.
  // `pageIds` starts zeroed, so if GetPages fails without writing it, the free gets a null
  // pointer, which CoTaskMemFree accepts.
  HRESULT ShowSystemFrame(const std::string& caption) override {
    CAUUID pageIds{};
    const HRESULT got = pages_->GetPages(&pageIds);
    if (FAILED(got)) {
      ::CoTaskMemFree(pageIds.pElems);
      return got;
    }
    const HRESULT shown = factory_.ShowPropertyFrame(platform::WideFromUtf8(caption), filter_.Get(),
                                                     pageIds.cElems, pageIds.pElems);
    ::CoTaskMemFree(pageIds.pElems);  // also when the frame could not be opened
    return shown;
  }

 private:
  ComPtr<ISpecifyPropertyPages> pages_;
  ComPtr<IBaseFilter> filter_;
  ComFactory& factory_;
};

class DshowFilter final : public capture::CaptureFilter {
 public:
  DshowFilter(ComPtr<IBaseFilter> filter, ComFactory& factory, std::string devicePath)
      : filter_(std::move(filter)), factory_(factory), devicePath_(std::move(devicePath)) {}

  std::shared_ptr<capture::ControlInterface> QueryVideoProcAmp() override {
    ComPtr<IAMVideoProcAmp> amp;
    if (FAILED(filter_.As(IID_IAMVideoProcAmp, amp)) || !amp) return nullptr;
    return WrapVideoProcAmp(std::move(amp));
  }

  std::shared_ptr<capture::ControlInterface> QueryCameraControl() override {
    ComPtr<IAMCameraControl> control;
    if (FAILED(filter_.As(IID_IAMCameraControl, control)) || !control) return nullptr;
    return WrapCameraControl(std::move(control));
  }

  // `out` is written only on success. A filter that answers S_OK but leaves the pointer null is
  // reported as E_NOINTERFACE, so S_OK is returned only with an interface behind it.
  HRESULT QueryKsPropertySet(std::shared_ptr<capture::KsPropertySet>& out) override {
    ComPtr<IKsPropertySet> set;
    const HRESULT hr = filter_.As(IID_IKsPropertySet, set);
    if (FAILED(hr) || !set) return FAILED(hr) ? hr : E_NOINTERFACE;
    out = WrapKsPropertySet(std::move(set));
    return S_OK;
  }

  HRESULT QueryPropertyPages(std::shared_ptr<capture::PropertyPages>& out) override {
    ComPtr<ISpecifyPropertyPages> pages;
    const HRESULT hr = filter_.As(IID_ISpecifyPropertyPages, pages);
    if (FAILED(hr) || !pages) return FAILED(hr) ? hr : E_NOINTERFACE;
    // The pages get their own reference to the filter, since the frame is opened for the filter
    // object as well as the page ids, perhaps after this object is gone.
    out = std::make_shared<DshowPropertyPages>(std::move(pages), filter_, factory_);
    return S_OK;
  }

  // Null without a capture pin: the camera then has no picture to offer.
  std::shared_ptr<capture::VideoStream> QueryVideoStream() override {
    ComPtr<IPin> pin = FindCapturePin(filter_.Get());
    if (!pin) return nullptr;
    return MakeDshowVideoStream(filter_, std::move(pin), factory_);
  }

  // Null for a filter without a topology (Wine's capture filter has none): no vendor controls.
  std::shared_ptr<capture::ExtensionUnits> QueryExtensionUnits() override {
    ComPtr<IKsTopologyInfo> topology;
    if (FAILED(filter_.As(kIidKsTopologyInfo, topology)) || !topology) return nullptr;
    // Passes a copy of the path, so that a later query still finds it here.
    return MakeDshowExtensionUnits(std::move(topology), devicePath_);
  }

 private:
  ComPtr<IBaseFilter> filter_;
  ComFactory& factory_;
  std::string devicePath_;
};

}  // namespace

std::shared_ptr<capture::CaptureFilter> WrapCaptureFilter(ComPtr<IBaseFilter> filter,
                                                          ComFactory& factory,
                                                          std::string devicePath) {
  return std::make_shared<DshowFilter>(std::move(filter), factory, std::move(devicePath));
}

}  // namespace lumora::dshow
