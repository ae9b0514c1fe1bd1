#include "camera/dshow/fake_com_devices.h"

#include <ocidl.h>
#include <oleauto.h>
#include <uuids.h>

#include <cstdio>
#include <cstring>

#include "camera/dshow/ks_topology.h"

namespace lumora::testing::dshow_fakes {
namespace {

constexpr HRESULT kPropIdUnsupported = static_cast<HRESULT>(0x80070490);
constexpr HRESULT kPropSetUnsupported = static_cast<HRESULT>(0x80070492);
constexpr HRESULT kDeviceNotConnected = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
constexpr HRESULT kMoreData = HRESULT_FROM_WIN32(ERROR_MORE_DATA);

std::string Hex(const GUID& g) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(g.Data1));
  return text;
}

std::string Args(std::initializer_list<long> values) {
  std::string text;
  for (long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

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

}  // namespace

class FakeBag final : public IPropertyBag {
 public:
  explicit FakeBag(FakeDevice& device) : device_(device) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IUnknown>(iid) || Is<IPropertyBag>(iid)) {
      *out = static_cast<IPropertyBag*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* var, IErrorLog*) override {
    const std::wstring key = name;
    const std::optional<std::wstring>* field = key == L"FriendlyName"  ? &device_.spec.friendlyName
                                               : key == L"Description" ? &device_.spec.description
                                               : key == L"DevicePath"  ? &device_.spec.devicePath
                                                                       : nullptr;
    if (!field || !field->has_value()) return E_FAIL;
    var->vt = VT_BSTR;
    var->bstrVal = ::SysAllocStringLen((*field)->data(), static_cast<UINT>((*field)->size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  FakeDevice& device_;
};

// The capture filter and the control interfaces it hands out: one object, one count, as a
// driver's filter is.
class FakeNodeControl;

class FakeFilter final : public IBaseFilter,
                         public IAMVideoProcAmp,
                         public IKsPropertySet,
                         public ISpecifyPropertyPages,
                         public dshow::IKsTopologyInfo {
 public:
  explicit FakeFilter(FakeDevice& device) : device_(device) {}
  LUMORA_FAKE_REFCOUNT

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    const FakeDeviceSpec& s = device_.spec;
    *out = nullptr;
    if (Is<IUnknown>(iid) || Is<IBaseFilter>(iid) || Is<IMediaFilter>(iid) || Is<IPersist>(iid))
      *out = static_cast<IBaseFilter*>(this);
    else if (Is<IAMVideoProcAmp>(iid) && s.hasVideoProcAmp)
      *out = static_cast<IAMVideoProcAmp*>(this);
    else if (Is<IAMCameraControl>(iid) && s.hasCameraControl)
      *out = cameraControl;
    else if (Is<IKsPropertySet>(iid) && s.hasKsPropertySet)
      *out = static_cast<IKsPropertySet*>(this);
    else if (Is<ISpecifyPropertyPages>(iid) && s.hasPropertyPages)
      *out = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(iid, dshow::kIidKsTopologyInfo) && !s.nodes.empty())
      *out = static_cast<dshow::IKsTopologyInfo*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IBaseFilter: nothing of the graph is used by the controls.
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

  // IAMVideoProcAmp; IAMCameraControl has the same three calls and comes from its own object.
  HRESULT STDMETHODCALLTYPE GetRange(LONG id, LONG* min, LONG* max, LONG* step, LONG* def,
                                     LONG* caps) override {
    return Range(amp_, id, min, max, step, def, caps);
  }
  HRESULT STDMETHODCALLTYPE Set(LONG id, LONG value, LONG flags) override {
    return SetValue(amp_, id, value, flags);
  }
  HRESULT STDMETHODCALLTYPE Get(LONG id, LONG* value, LONG* flags) override {
    return GetValue(amp_, id, value, flags);
  }

  // IKsPropertySet
  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data,
                                DWORD size) override {
    device_.calls.push_back("Ks.Set(" + Args({long(id), long(size)}) + ")");
    if (Dead()) return kDeviceNotConnected;
    auto* entry = Find(set);
    if (!entry || id != 0) return kPropSetUnsupported;
    if (size < 8) return E_INVALIDARG;
    std::memcpy(entry->second.data(), data, 8);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size,
                                DWORD* returned) override {
    device_.calls.push_back("Ks.Get(" + Args({long(id), long(size)}) + ")");
    if (Dead()) return kDeviceNotConnected;
    auto* entry = Find(set);
    if (!entry || id != 0) return kPropSetUnsupported;
    *returned = 8;
    if (size < 8) return device_.spec.propertySetProbeResult;
    std::memcpy(data, entry->second.data(), 8);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

  // ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override {
    const auto& ids = device_.spec.pages;
    pages->cElems = static_cast<ULONG>(ids.size());
    pages->pElems = static_cast<GUID*>(::CoTaskMemAlloc(sizeof(GUID) * (ids.size() + 1)));
    for (size_t i = 0; i < ids.size(); ++i) pages->pElems[i] = ids[i];
    return S_OK;
  }

  // Which control interface the next control call came through.
  enum class Family { VideoProcAmp, CameraControl };

  HRESULT Range(Family f, LONG id, LONG* min, LONG* max, LONG* step, LONG* def, LONG* caps) {
    device_.calls.push_back(Name(f) + ".GetRange(" + Args({id}) + ")");
    if (Dead()) return kDeviceNotConnected;
    FakeProperty* p = Property(f, id);
    if (!p) return kPropIdUnsupported;
    if (FAILED(p->rangeResult)) return p->rangeResult;
    *min = p->min;
    *max = p->max;
    *step = p->step;
    *def = p->def;
    *caps = p->caps;
    return S_OK;
  }
  HRESULT SetValue(Family f, LONG id, LONG value, LONG flags) {
    device_.calls.push_back(Name(f) + ".Set(" + Args({id, value, flags}) + ")");
    if (Dead()) return kDeviceNotConnected;
    FakeProperty* p = Property(f, id);
    if (!p) return kPropIdUnsupported;
    if (FAILED(p->setResult)) return p->setResult;
    p->value = value;
    p->flags = flags;
    return S_OK;
  }
  HRESULT GetValue(Family f, LONG id, LONG* value, LONG* flags) {
    device_.calls.push_back(Name(f) + ".Get(" + Args({id}) + ")");
    if (Dead()) return kDeviceNotConnected;
    FakeProperty* p = Property(f, id);
    if (!p) return kPropIdUnsupported;
    if (FAILED(p->getResult)) return p->getResult;
    *value = p->value;
    *flags = p->flags;
    return S_OK;
  }

  // IKsTopologyInfo over the device's nodes.
  HRESULT STDMETHODCALLTYPE get_NumCategories(DWORD* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Category(DWORD, GUID*) override { return E_INVALIDARG; }
  HRESULT STDMETHODCALLTYPE get_NumConnections(DWORD* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ConnectionInfo(DWORD, KSTOPOLOGY_CONNECTION*) override {
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_NodeName(DWORD, WCHAR*, DWORD, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NumNodes(DWORD* count) override {
    *count = static_cast<DWORD>(device_.spec.nodes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NodeType(DWORD node, GUID* type) override {
    if (node >= device_.spec.nodes.size()) return E_INVALIDARG;
    *type = device_.spec.nodes[node].type;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateNodeInstance(DWORD node, REFIID iid, void** out) override;

  bool Dead() const { return !device_.present || device_.boundGeneration != device_.generation; }

  static constexpr Family amp_ = Family::VideoProcAmp;
  IAMCameraControl* cameraControl = nullptr;  // shares this object's count

 private:
  static std::string Name(Family f) {
    return f == Family::VideoProcAmp ? "VideoProcAmp" : "CameraControl";
  }
  FakeProperty* Property(Family f, LONG id) {
    auto& table =
        f == Family::VideoProcAmp ? device_.spec.videoProcAmp : device_.spec.cameraControl;
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
  }
  std::pair<GUID, std::array<uint8_t, 8>>* Find(REFGUID set) {
    for (auto& entry : device_.spec.propertySets)
      if (IsEqualGUID(entry.first, set)) return &entry;
    return nullptr;
  }

  FakeDevice& device_;
};

// IAMCameraControl on the same filter, through a forwarding object of its own: its three calls
// have IAMVideoProcAmp's signatures, and one C++ override would serve both.
class FakeCameraControl final : public IAMCameraControl {
 public:
  explicit FakeCameraControl(FakeFilter& filter) : filter_(filter) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IAMCameraControl>(iid)) {
      *out = static_cast<IAMCameraControl*>(this);
      AddRef();
      return S_OK;
    }
    return filter_.QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return filter_.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return filter_.Release(); }
  HRESULT STDMETHODCALLTYPE GetRange(LONG id, LONG* min, LONG* max, LONG* step, LONG* def,
                                     LONG* caps) override {
    return filter_.Range(FakeFilter::Family::CameraControl, id, min, max, step, def, caps);
  }
  HRESULT STDMETHODCALLTYPE Set(LONG id, LONG value, LONG flags) override {
    return filter_.SetValue(FakeFilter::Family::CameraControl, id, value, flags);
  }
  HRESULT STDMETHODCALLTYPE Get(LONG id, LONG* value, LONG* flags) override {
    return filter_.GetValue(FakeFilter::Family::CameraControl, id, value, flags);
  }

 private:
  FakeFilter& filter_;
};

// A node's IKsControl: the extension unit's controls as KSP_NODE property requests, as the UVC
// driver answers them.
class FakeNodeControl final : public IKsControl {
 public:
  FakeNodeControl(FakeDevice& device, FakeFilter& filter, DWORD node)
      : device_(device), filter_(filter), node_(node) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!Is<IUnknown>(iid) && !IsEqualIID(iid, dshow::kIidKsControl)) return E_NOINTERFACE;
    *out = static_cast<IKsControl*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE KsMethod(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE KsEvent(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE KsProperty(PKSPROPERTY property, ULONG length, LPVOID data, ULONG size,
                                       ULONG* returned) override {
    *returned = 0;
    if (length < sizeof(KSP_NODE)) return E_INVALIDARG;
    const auto* request = reinterpret_cast<const KSP_NODE*>(property);
    const ULONG flags = request->Property.Flags & ~KSPROPERTY_TYPE_TOPOLOGY;
    device_.calls.push_back("Node(" + std::to_string(request->NodeId) + ")." +
                            std::to_string(flags) + "(" + Hex(request->Property.Set) + "," +
                            std::to_string(request->Property.Id) + "," + std::to_string(size) +
                            ")");
    if (filter_.Dead()) return kDeviceNotConnected;
    if (!(request->Property.Flags & KSPROPERTY_TYPE_TOPOLOGY) || request->NodeId != node_)
      return E_INVALIDARG;
    const FakeNode& node = device_.spec.nodes[node_];
    if (flags == KSPROPERTY_TYPE_SETSUPPORT && IsEqualGUID(request->Property.Set, GUID_NULL))
      return Answer(&node.unit, sizeof(GUID), data, size, returned);
    if (!IsEqualGUID(request->Property.Set, node.unit)) return kPropSetUnsupported;
    if (request->Property.Id == 0) {  // KSPROPERTY_EXTENSION_UNIT_INFO: the unit descriptor
      const uint8_t info[24] = {};
      return Answer(info, sizeof info, data, size, returned);
    }
    auto control = device_.spec.nodes[node_].controls.find(request->Property.Id);
    if (control == device_.spec.nodes[node_].controls.end()) return kPropIdUnsupported;
    FakeUnitControl& c = control->second;
    switch (flags) {
      case KSPROPERTY_TYPE_GET:
        return Answer(c.cur.data(), static_cast<ULONG>(c.cur.size()), data, size, returned);
      case KSPROPERTY_TYPE_SET:
        if (FAILED(c.setResult)) return c.setResult;
        if (size != c.cur.size()) return E_INVALIDARG;
        std::memcpy(c.cur.data(), data, size);
        return S_OK;
      case KSPROPERTY_TYPE_BASICSUPPORT: {
        KSPROPERTY_DESCRIPTION description{};
        description.AccessFlags = c.access;
        description.MembersListCount = c.min.empty() ? 0 : 1;
        std::vector<uint8_t> answer(sizeof description);
        if (!c.min.empty() && size > sizeof description) {
          KSPROPERTY_MEMBERSHEADER header{};
          header.MembersFlags = KSPROPERTY_MEMBER_RANGES;
          header.MembersSize = static_cast<ULONG>(c.min.size());
          header.MembersCount = 2;
          answer.resize(sizeof description + sizeof header);
          std::memcpy(answer.data() + sizeof description, &header, sizeof header);
          answer.insert(answer.end(), c.min.begin(), c.min.end());
          answer.insert(answer.end(), c.max.begin(), c.max.end());
        }
        description.DescriptionSize = static_cast<ULONG>(answer.size());
        std::memcpy(answer.data(), &description, sizeof description);
        return Answer(answer.data(), static_cast<ULONG>(answer.size()), data, size, returned);
      }
      case KSPROPERTY_TYPE_DEFAULTVALUES: {
        if (c.def.empty()) return kPropIdUnsupported;
        KSPROPERTY_DESCRIPTION description{};
        description.MembersListCount = 1;
        KSPROPERTY_MEMBERSHEADER header{};
        header.MembersFlags = KSPROPERTY_MEMBER_VALUES;
        header.MembersSize = static_cast<ULONG>(c.def.size());
        header.MembersCount = 1;
        header.Flags = KSPROPERTY_MEMBER_FLAG_DEFAULT;
        std::vector<uint8_t> answer(sizeof description + sizeof header);
        std::memcpy(answer.data(), &description, sizeof description);
        std::memcpy(answer.data() + sizeof description, &header, sizeof header);
        answer.insert(answer.end(), c.def.begin(), c.def.end());
        return Answer(answer.data(), static_cast<ULONG>(answer.size()), data, size, returned);
      }
      default:
        return E_INVALIDARG;
    }
  }

 private:
  // Copies what fits; with no room, the size needed, as KS drivers answer.
  static HRESULT Answer(const void* bytes, ULONG length, void* data, ULONG size, ULONG* returned) {
    *returned = length;
    if (size == 0 || !data) return kMoreData;
    if (size < length) return kMoreData;
    std::memcpy(data, bytes, length);
    return S_OK;
  }

  FakeDevice& device_;
  FakeFilter& filter_;
  DWORD node_;
};

class FakeMoniker final : public IMoniker {
 public:
  FakeMoniker(FakeDevice& device, FakeBag& bag, FakeFilter& filter)
      : device_(device), bag_(bag), filter_(filter) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IUnknown>(iid) || Is<IMoniker>(iid)) {
      *out = static_cast<IMoniker*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** out) override {
    *out = nullptr;
    if (!device_.present) return kDeviceNotConnected;
    if (FAILED(device_.spec.bindResult)) return device_.spec.bindResult;
    ++device_.binds;
    device_.boundGeneration = device_.generation;
    return filter_.QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** out) override {
    return bag_.QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(IStream*, WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ComposeWith(IMoniker*, WINBOOL, IMoniker**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Enum(WINBOOL, IEnumMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsEqual(IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Hash(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsRunning(IBindCtx*, IMoniker*, IMoniker*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Inverse(IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*,
                                             IMoniker**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE IsSystemMoniker(DWORD*) override { return E_NOTIMPL; }

 private:
  FakeDevice& device_;
  FakeBag& bag_;
  FakeFilter& filter_;
};

struct FakeDevice::Com {
  explicit Com(FakeDevice& device)
      : pins(device.calls),
        bag(device),
        filter(device),
        cameraControl(filter),
        moniker(device, bag, filter) {
    filter.cameraControl = &cameraControl;
    pins.capabilities = device.spec.capabilities;
    pins.hasCapturePin = device.spec.hasCapturePin;
    for (DWORD i = 0; i < device.spec.nodes.size(); ++i)
      nodes.push_back(std::make_unique<FakeNodeControl>(device, filter, i));
  }
  FakeCameraPins pins;
  FakeBag bag;
  FakeFilter filter;
  FakeCameraControl cameraControl;
  FakeMoniker moniker;
  std::vector<std::unique_ptr<FakeNodeControl>> nodes;
};

HRESULT FakeFilter::CreateNodeInstance(DWORD node, REFIID iid, void** out) {
  *out = nullptr;
  if (node >= device_.com->nodes.size()) return E_INVALIDARG;
  return device_.com->nodes[node]->QueryInterface(iid, out);
}

HRESULT FakeFilter::EnumPins(IEnumPins** out) {
  return device_.com->pins.EnumPins(out);
}

// The enumerator over the devices present when it was made, in the order they were added.
class FakeEnumMoniker final : public IEnumMoniker {
 public:
  explicit FakeEnumMoniker(std::vector<IMoniker*> monikers) : monikers_(std::move(monikers)) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IUnknown>(iid) || Is<IEnumMoniker>(iid)) {
      *out = static_cast<IEnumMoniker*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IMoniker** out, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && next_ < monikers_.size()) {
      out[n] = monikers_[next_++];
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ += count;
    return next_ <= monikers_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumMoniker**) override { return E_NOTIMPL; }

 private:
  std::vector<IMoniker*> monikers_;
  size_t next_ = 0;
};

class FakeDevEnum final : public ICreateDevEnum {
 public:
  explicit FakeDevEnum(FakeComSystem& system) : system_(system) {}
  LUMORA_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (Is<IUnknown>(iid) || Is<ICreateDevEnum>(iid)) {
      *out = static_cast<ICreateDevEnum*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID category, IEnumMoniker** out,
                                                  DWORD) override;

  std::vector<std::unique_ptr<FakeEnumMoniker>> enumerators;

 private:
  FakeComSystem& system_;
};

struct FakeComSystem::Enumerators {
  std::vector<std::unique_ptr<FakeDevEnum>> list;
};

HRESULT FakeDevEnum::CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD) {
  *out = nullptr;
  if (!IsEqualGUID(category, CLSID_VideoInputDeviceCategory)) return E_INVALIDARG;
  if (system_.categoryResult != S_OK) return system_.categoryResult;
  std::vector<IMoniker*> monikers;
  for (const auto& device : system_.devices)
    if (device->present) monikers.push_back(&device->com->moniker);
  if (monikers.empty()) return S_FALSE;
  enumerators.push_back(std::make_unique<FakeEnumMoniker>(std::move(monikers)));
  *out = enumerators.back().get();
  (*out)->AddRef();
  return S_OK;
}

FakeDevice::FakeDevice(FakeDeviceSpec s) : spec(std::move(s)), com(std::make_unique<Com>(*this)) {}
FakeDevice::~FakeDevice() = default;

long FakeDevice::FilterReferences() const {
  long total = com->filter.refs;
  for (const auto& node : com->nodes) total += node->refs;
  return total;
}
long FakeDevice::MonikerReferences() const {
  return com->moniker.refs;
}
long FakeDevice::BagReferences() const {
  return com->bag.refs;
}
FakeCameraPins& FakeDevice::Pins() const {
  return com->pins;
}
IUnknown* FakeDevice::Filter() const {
  return static_cast<IBaseFilter*>(&com->filter);
}

FakeComSystem::FakeComSystem() : enumerators(std::make_unique<Enumerators>()) {}
FakeComSystem::~FakeComSystem() = default;

FakeDevice& FakeComSystem::Add(FakeDeviceSpec spec) {
  devices.push_back(std::make_unique<FakeDevice>(std::move(spec)));
  return *devices.back();
}

void FakeComSystem::Unplug(FakeDevice& device) {
  device.present = false;
  ++device.generation;
}

void FakeComSystem::Replug(FakeDevice& device) {
  device.present = true;
}

HRESULT FakeComSystem::CreateDeviceEnumerator(ICreateDevEnum** out) {
  *out = nullptr;
  if (FAILED(createResult)) return createResult;
  enumerators->list.push_back(std::make_unique<FakeDevEnum>(*this));
  *out = enumerators->list.back().get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT FakeComSystem::ShowPropertyFrame(const std::wstring& caption, IUnknown* object,
                                         ULONG pageCount, CLSID* pages) {
  frames.push_back({caption, object, std::vector<CLSID>(pages, pages + pageCount)});
  return frameResult;
}

long FakeComSystem::OutstandingReferences() const {
  long total = 0;
  for (const auto& devEnum : enumerators->list) {
    total += devEnum->refs;
    for (const auto& e : devEnum->enumerators) total += e->refs;
  }
  for (const auto& device : devices)
    total += device->FilterReferences() + device->MonikerReferences() + device->BagReferences() +
             device->Pins().References() + device->Pins().MediaTypesOutstanding();
  return total + graph.References();
}

}  // namespace lumora::testing::dshow_fakes
