/*
 * Lists the video input devices through DirectShow and wraps each one's moniker, from which a
 * caller reads properties or binds the capture filter. Control runs from the capture system to its
 * monikers, and from a moniker to a property bag or a filter. The factory is shared by reference
 * all the way down. COM is initialised only when devices are enumerated, so a moniker used on
 * another thread needs COM ready there.
 */
#include "camera/dshow/dshow_capture_system.h"

#include <windows.h>

#include <oleauto.h>
#include <uuids.h>

#include "camera/dshow/com_apartment.h"
#include "camera/dshow/com_ptr.h"
#include "camera/dshow/dshow_filter.h"
#include "platform/files/wide_text.h"

namespace lumora::dshow {
namespace {

using capture::HRESULT;

class DshowPropertyBag final : public capture::PropertyBag {
 public:
  explicit DshowPropertyBag(ComPtr<IPropertyBag> bag) : bag_(std::move(bag)) {}

  HRESULT Read(const std::string& name, std::string& value) override {
    VARIANT var;
    ::VariantInit(&var);
    // A bag that fails may leave the variant as it was: it must hold nothing to free.
    var.vt = VT_BSTR;
    var.bstrVal = nullptr;
    const std::wstring key = platform::WideFromUtf8(name);
    // The preset VT_BSTR also tells the bag which type is wanted.
    HRESULT hr = bag_->Read(key.c_str(), &var, nullptr);
    if (SUCCEEDED(hr)) {
      // The length comes from the BSTR itself, not from a search for a terminator. On a failure or
      // a type mismatch `value` keeps what the caller had in it.
      if (var.vt == VT_BSTR && var.bstrVal)
        value = platform::Utf8FromWide(std::wstring_view(var.bstrVal, ::SysStringLen(var.bstrVal)));
      else
        hr = DISP_E_TYPEMISMATCH;  // a property of another type is no text for us
    }
    ::VariantClear(&var);
    return hr;
  }

 private:
  ComPtr<IPropertyBag> bag_;
};

class DshowMoniker final : public capture::Moniker {
 public:
  DshowMoniker(ComPtr<IMoniker> moniker, ComFactory& factory)
      : moniker_(std::move(moniker)), factory_(factory) {}

  HRESULT BindToStorage(std::shared_ptr<capture::PropertyBag>& bag) override {
    ComPtr<IPropertyBag> storage;
    const HRESULT hr =
        moniker_->BindToStorage(nullptr, nullptr, IID_IPropertyBag, storage.PutVoid());
    // A success without an object becomes E_NOINTERFACE, so a caller that sees success always has
    // a bag.
    if (FAILED(hr) || !storage) return FAILED(hr) ? hr : E_NOINTERFACE;
    bag = std::make_shared<DshowPropertyBag>(std::move(storage));
    return S_OK;
  }

  HRESULT BindToObject(std::shared_ptr<capture::CaptureFilter>& filter) override {
    ComPtr<IBaseFilter> bound;
    const HRESULT hr = moniker_->BindToObject(nullptr, nullptr, IID_IBaseFilter, bound.PutVoid());
    if (FAILED(hr) || !bound) return FAILED(hr) ? hr : E_NOINTERFACE;
    // The device path carries the USB ids the vendor controls are chosen by.
    std::string path;
    std::shared_ptr<capture::PropertyBag> bag;
    // A missing path does not fail the binding: `path` stays empty, and UsbIdsOfDevicePath finds
    // no ids in an empty path.
    if (SUCCEEDED(BindToStorage(bag)) && bag) bag->Read(capture::kDevicePath, path);
    filter = WrapCaptureFilter(std::move(bound), factory_, std::move(path));
    return S_OK;
  }

 private:
  ComPtr<IMoniker> moniker_;
  ComFactory& factory_;
};

class DshowCaptureSystem final : public capture::CaptureSystem {
 public:
  explicit DshowCaptureSystem(ComFactory& factory) : factory_(factory) {}

  HRESULT CreateClassEnumerator(std::vector<std::shared_ptr<capture::Moniker>>& out) override {
    // Cleared before anything can fail, so an error never leaves devices from an earlier call.
    out.clear();
    if (!EnsureComOnThisThread()) return CO_E_NOTINITIALIZED;
    ComPtr<ICreateDevEnum> devices;
    HRESULT hr = factory_.CreateDeviceEnumerator(devices.Put());
    if (FAILED(hr) || !devices) return FAILED(hr) ? hr : E_NOINTERFACE;
    ComPtr<IEnumMoniker> monikers;
    hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Put(), 0);
    if (FAILED(hr)) return hr;
    // S_FALSE passes the FAILED test above but comes with no enumerator, so it must be caught
    // before the loop calls Next.
    if (hr != S_OK || !monikers) return S_FALSE;  // the category has no devices
    for (;;) {
      ComPtr<IMoniker> moniker;
      ULONG fetched = 0;
      // Anything but S_OK ends the list, and the devices gathered so far are kept.
      if (monikers->Next(1, moniker.Put(), &fetched) != S_OK || fetched == 0) break;
      // An empty moniker still takes its place as a null entry, so callers must check each
      // element.
      out.push_back(moniker ? std::make_shared<DshowMoniker>(std::move(moniker), factory_)
                            : nullptr);
    }
    return out.empty() ? S_FALSE : S_OK;
  }

  std::string BackendName() const override { return "directshow"; }

 private:
  ComFactory& factory_;
};

}  // namespace

// The capture system and its monikers hold `factory` by reference, so it must outlive them all.
std::shared_ptr<capture::CaptureSystem> OpenDirectShowCaptureSystem(ComFactory& factory) {
  return std::make_shared<DshowCaptureSystem>(factory);
}

}  // namespace lumora::dshow
