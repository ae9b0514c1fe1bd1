#include "camera/dshow/fake_capture_graph.h"

#include <control.h>
#include <qedit.h>
#include <uuids.h>
#include <vfwmsgs.h>
// After strmif.h, which defines REFERENCE_TIME for it.
#include <amvideo.h>
#include <dvdmedia.h>

#include <cstring>

namespace lumora::testing::dshow_fakes {
namespace {

// Counts references without ever deleting: the test owns the objects and reads the count.
#define LUMORA_FAKE_REFCOUNT                   \
  ULONG STDMETHODCALLTYPE AddRef() override {  \
    return ++refs;                             \
  }                                            \
  ULONG STDMETHODCALLTYPE Release() override { \
    return --refs;                             \
  }                                            \
  long refs = 0;

template <typename Interface>
bool Is(REFIID iid) {
  return IsEqualIID(iid, __uuidof(Interface));
}

GUID FormatTypeOf(const FakeCapability& c) {
  return IsEqualGUID(c.formatType, GUID_NULL) ? FORMAT_VideoInfo : c.formatType;
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Lists pins it does not own; deletes itself with its last reference.
class FakeEnumPins final : public IEnumPins {
 public:
  FakeEnumPins(std::vector<IPin*> pins, long& live) : pins_(std::move(pins)), live_(live) {
    ++live_;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      --live_;
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IUnknown>(iid) || Is<IEnumPins>(iid)) {
      *out = static_cast<IEnumPins*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** out, ULONG* fetched) override {
    ULONG n = 0;
    for (; n < count && next_ < pins_.size(); ++n) {
      out[n] = pins_[next_++];
      out[n]->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ += count;
    return next_ <= pins_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins**) override { return E_NOTIMPL; }

 private:
  std::vector<IPin*> pins_;
  size_t next_ = 0;
  ULONG refs_ = 1;
  long& live_;
};

}  // namespace

// Stands in pUnk of every media type the capture pin hands out.
struct FakeCameraPins::Token final : public IUnknown {
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
};

// One pin: any direction; a camera pin answers its category through IKsPropertySet, and the
// capture pin configures its stream through IAMStreamConfig.
class FakePin final : public IPin, public IKsPropertySet, public IAMStreamConfig {
 public:
  FakePin(PIN_DIRECTION direction, const GUID* category, FakeCameraPins* camera)
      : direction_(direction), category_(category), camera_(camera) {}
  LUMORA_FAKE_REFCOUNT
  // The camera whose capture pin this is; null for the other pins.
  const FakeCameraPins* Camera() const {
    return category_ == &PIN_CATEGORY_CAPTURE ? camera_ : nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (Is<IUnknown>(iid) || Is<IPin>(iid))
      *out = static_cast<IPin*>(this);
    else if (Is<IKsPropertySet>(iid) && category_)
      *out = static_cast<IKsPropertySet*>(this);
    else if (Is<IAMStreamConfig>(iid) && camera_ && category_ == &PIN_CATEGORY_CAPTURE)
      *out = static_cast<IAMStreamConfig*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IPin: the graph connects the pins; only the direction is asked of them.
  HRESULT STDMETHODCALLTYPE Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Disconnect() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin**) override { return VFW_E_NOT_CONNECTED; }
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE*) override {
    return VFW_E_NOT_CONNECTED;
  }
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
    *direction = direction_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override {
    return S_OK;
  }

  // IKsPropertySet: the pin category, 16 bytes.
  HRESULT STDMETHODCALLTYPE Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override {
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size,
                                DWORD* returned) override {
    if (!IsEqualGUID(set, AMPROPSETID_Pin)) return HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    if (id != AMPROPERTY_PIN_CATEGORY) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (size < sizeof(GUID)) return E_UNEXPECTED;
    std::memcpy(data, category_, sizeof(GUID));
    *returned = sizeof(GUID);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

  // IAMStreamConfig over the camera's table.
  HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE* type) override {
    const bool second = IsEqualGUID(type->formattype, FORMAT_VideoInfo2);
    const BITMAPINFOHEADER& bmi =
        second ? reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader
               : reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    const REFERENCE_TIME frameTime =
        second ? reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->AvgTimePerFrame
               : reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame;
    camera_->calls.push_back("SetFormat(" + std::to_string(bmi.biWidth) + "x" +
                             std::to_string(bmi.biHeight) + "," + std::to_string(frameTime) + ")");
    for (size_t i = 0; i < camera_->capabilities.size(); ++i) {
      const FakeCapability& c = camera_->capabilities[i];
      if (IsEqualGUID(c.subtype, type->subtype) && c.width == bmi.biWidth &&
          c.height == bmi.biHeight) {
        camera_->current = i;
        camera_->currentFrameTime = frameTime;
        return S_OK;
      }
    }
    return VFW_E_INVALIDMEDIATYPE;
  }
  HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE** out) override {
    if (camera_->current >= camera_->capabilities.size()) return E_FAIL;
    FakeCapability c = camera_->capabilities[camera_->current];
    if (camera_->currentFrameTime > 0) c.frameTime = camera_->currentFrameTime;
    *out = NewType(c);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int* count, int* size) override {
    *count = static_cast<int>(camera_->capabilities.size());
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE** out, BYTE* caps) override {
    if (index < 0 || static_cast<size_t>(index) >= camera_->capabilities.size()) return S_FALSE;
    const FakeCapability& c = camera_->capabilities[static_cast<size_t>(index)];
    VIDEO_STREAM_CONFIG_CAPS scc{};
    scc.guid = FormatTypeOf(c);
    scc.InputSize = scc.MinOutputSize = scc.MaxOutputSize = SIZE{c.width, c.height};
    scc.MinFrameInterval = c.minFrameTime;
    scc.MaxFrameInterval = c.maxFrameTime;
    std::memcpy(caps, &scc, sizeof scc);
    *out = NewType(c);
    return S_OK;
  }

 private:
  // As a driver allocates it: struct and format block from the task allocator, and here a
  // counted pUnk that shows whether the backend freed it.
  AM_MEDIA_TYPE* NewType(const FakeCapability& c) {
    auto* type = static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Video;
    type->subtype = c.subtype;
    type->bFixedSizeSamples = TRUE;
    type->formattype = FormatTypeOf(c);
    BITMAPINFOHEADER* bmi = nullptr;
    if (IsEqualGUID(type->formattype, FORMAT_VideoInfo2)) {
      type->cbFormat = sizeof(VIDEOINFOHEADER2);
      auto* info = static_cast<VIDEOINFOHEADER2*>(::CoTaskMemAlloc(sizeof(VIDEOINFOHEADER2)));
      *info = VIDEOINFOHEADER2{};
      info->AvgTimePerFrame = c.frameTime;
      info->dwPictAspectRatioX = 16;
      info->dwPictAspectRatioY = 9;
      bmi = &info->bmiHeader;
      type->pbFormat = reinterpret_cast<BYTE*>(info);
    } else {
      type->cbFormat = sizeof(VIDEOINFOHEADER);
      auto* info = static_cast<VIDEOINFOHEADER*>(::CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
      *info = VIDEOINFOHEADER{};
      info->AvgTimePerFrame = c.frameTime;
      bmi = &info->bmiHeader;
      type->pbFormat = reinterpret_cast<BYTE*>(info);
    }
    bmi->biSize = sizeof(BITMAPINFOHEADER);
    bmi->biWidth = c.width;
    bmi->biHeight = c.height;
    bmi->biPlanes = 1;
    bmi->biBitCount = c.bitCount;
    bmi->biCompression = c.subtype.Data1;
    bmi->biSizeImage = static_cast<DWORD>(c.width * c.height * c.bitCount / 8);
    type->pUnk = camera_->token.get();
    type->pUnk->AddRef();
    return type;
  }

  PIN_DIRECTION direction_;
  const GUID* category_;
  FakeCameraPins* camera_;
};

FakeCameraPins::FakeCameraPins(std::vector<std::string>& callLog)
    : calls(callLog),
      preview(std::make_unique<FakePin>(PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, this)),
      capture(std::make_unique<FakePin>(PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, this)),
      token(std::make_unique<Token>()) {}
FakeCameraPins::~FakeCameraPins() = default;

long FakeCameraPins::References() const {
  return preview->refs + capture->refs + liveEnumerators;
}
long FakeCameraPins::MediaTypesOutstanding() const {
  return token->refs;
}
HRESULT FakeCameraPins::EnumPins(IEnumPins** out) {
  std::vector<IPin*> pins{preview.get()};
  if (hasCapturePin) pins.push_back(capture.get());
  *out = new FakeEnumPins(std::move(pins), liveEnumerators);
  return S_OK;
}

namespace {

// The IBaseFilter calls nobody in these tests makes.
class FilterStubs : public IBaseFilter {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return VFW_E_NOT_FOUND; }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
};

}  // namespace

class FakeRenderer final : public FilterStubs {
 public:
  explicit FakeRenderer(long& live) : live_(live) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!(Is<IUnknown>(iid) || Is<IBaseFilter>(iid) || Is<IMediaFilter>(iid))) return E_NOINTERFACE;
    *out = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    *out = new FakeEnumPins({&input}, live_);
    return S_OK;
  }
  FakePin input{PINDIR_INPUT, nullptr, nullptr};

 private:
  long& live_;
};

class FakeGrabber final : public FilterStubs, public ISampleGrabber {
 public:
  explicit FakeGrabber(FakeGraphParts& parts) : parts_(parts) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (Is<IUnknown>(iid) || Is<IBaseFilter>(iid) || Is<IMediaFilter>(iid))
      *out = static_cast<IBaseFilter*>(this);
    else if (Is<ISampleGrabber>(iid))
      *out = static_cast<ISampleGrabber*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    *out = new FakeEnumPins({&input, &output}, parts_.liveEnumerators);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOneShot(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE* type) override {
    parts_.grabberSubtype = type->subtype;
    parts_.grabberFormatType = type->formattype;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectedMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBufferSamples(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurrentBuffer(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentSample(IMediaSample**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCallback(ISampleGrabberCB* cb, LONG which) override {
    parts_.calls.push_back(cb ? "SetCallback(" + std::to_string(which) + ")" : "SetCallback(null)");
    if (cb) cb->AddRef();
    if (callback) callback->Release();
    callback = cb;
    return S_OK;
  }

  FakePin input{PINDIR_INPUT, nullptr, nullptr};
  FakePin output{PINDIR_OUTPUT, nullptr, nullptr};
  ISampleGrabberCB* callback = nullptr;

 private:
  FakeGraphParts& parts_;
};

class FakeGraph final : public IGraphBuilder, public IMediaControl {
 public:
  explicit FakeGraph(FakeGraphParts& parts) : parts_(parts) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (Is<IUnknown>(iid) || Is<IGraphBuilder>(iid) || Is<IFilterGraph>(iid))
      *out = static_cast<IGraphBuilder*>(this);
    else if (Is<IMediaControl>(iid))
      *out = static_cast<IMediaControl*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IFilterGraph: holds a reference on each filter, as the system's graph does.
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    parts_.calls.push_back("AddFilter(" + Narrow(name) + ")");
    filter->AddRef();
    filters_.push_back(filter);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override {
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
      if (*it != filter) continue;
      parts_.calls.push_back("RemoveFilter");
      filter->Release();
      filters_.erase(it);
      return S_OK;
    }
    return VFW_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Disconnect(IPin*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return S_OK; }

  // IGraphBuilder
  HRESULT STDMETHODCALLTYPE Connect(IPin* from, IPin*) override {
    parts_.calls.push_back("Connect");
    // The grabber takes a format type that is GUID_NULL or exactly the camera's, as the real one.
    if (const auto* pin = dynamic_cast<FakePin*>(from); pin && pin->Camera()) {
      const FakeCameraPins& camera = *pin->Camera();
      if (camera.current < camera.capabilities.size() &&
          !IsEqualGUID(parts_.grabberFormatType, GUID_NULL) &&
          !IsEqualGUID(parts_.grabberFormatType, FormatTypeOf(camera.capabilities[camera.current])))
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return parts_.connectResult;
  }
  HRESULT STDMETHODCALLTYPE Render(IPin*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Abort() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return S_OK; }

  // IMediaControl
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Run() override {
    parts_.calls.push_back("Run");
    return S_FALSE;  // as a graph still changing state answers
  }
  HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override {
    parts_.calls.push_back("Stop");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState* state) override {
    *state = State_Stopped;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RenderFile(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR, IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE StopWhenReady() override { return S_OK; }

 private:
  FakeGraphParts& parts_;
  std::vector<IBaseFilter*> filters_;
};

FakeGraphParts::FakeGraphParts()
    : graph(std::make_unique<FakeGraph>(*this)),
      grabber(std::make_unique<FakeGrabber>(*this)),
      renderer(std::make_unique<FakeRenderer>(liveEnumerators)) {}
FakeGraphParts::~FakeGraphParts() = default;

bool FakeGraphParts::Deliver(const std::vector<uint8_t>& bytes, double sampleTime) {
  ISampleGrabberCB* cb = grabber->callback;
  if (!cb) return false;
  std::vector<uint8_t> copy = bytes;
  cb->BufferCB(sampleTime, copy.data(), static_cast<long>(copy.size()));
  return true;
}

long FakeGraphParts::References() const {
  return graph->refs + grabber->refs + grabber->input.refs + grabber->output.refs + renderer->refs +
         renderer->input.refs + liveEnumerators + (grabber->callback ? 1 : 0);
}

HRESULT FakeGraphParts::CreateGraph(IGraphBuilder** out) {
  *out = nullptr;
  if (FAILED(graphResult)) return graphResult;
  *out = graph.get();
  graph->AddRef();
  return S_OK;
}
HRESULT FakeGraphParts::CreateGrabber(IBaseFilter** out) {
  *out = nullptr;
  if (FAILED(grabberResult)) return grabberResult;
  *out = grabber.get();
  grabber->AddRef();
  return S_OK;
}
HRESULT FakeGraphParts::CreateRenderer(IBaseFilter** out) {
  *out = nullptr;
  if (FAILED(rendererResult)) return rendererResult;
  *out = renderer.get();
  renderer->AddRef();
  return S_OK;
}

}  // namespace lumora::testing::dshow_fakes
