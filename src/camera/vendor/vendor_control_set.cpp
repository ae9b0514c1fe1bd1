#include "camera/vendor/vendor_control_set.h"

#include <algorithm>

namespace lumora::vendor {

using capture::HRESULT;
namespace hr = capture::hr;
namespace uvc = capture::uvc;

std::string VendorControlState::ValueText() const {
  if (!Known) return {};
  if (Type == ValueType::Menu || Type == ValueType::Boolean) {
    if (Value >= 0 && Value < static_cast<int64_t>(Choices.size()))
      return Choices[static_cast<size_t>(Value)].first;
    return {};
  }
  if (Type == ValueType::Button) return {};
  return std::to_string(Value);
}

std::optional<int64_t> WrittenValues::Value(const std::string& camera,
                                            const std::string& key) const {
  auto it = values_.find({camera, key});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void WrittenValues::SetValue(const std::string& camera, const std::string& key, int64_t value) {
  values_[{camera, key}] = value;
}

std::optional<std::vector<uint8_t>> WrittenValues::Payload(const std::string& camera,
                                                           const std::string& unit,
                                                           uint8_t selector) const {
  auto it = payloads_.find({camera, unit, selector});
  if (it == payloads_.end()) return std::nullopt;
  return it->second;
}

void WrittenValues::SetPayload(const std::string& camera, const std::string& unit, uint8_t selector,
                               std::vector<uint8_t> payload) {
  payloads_[{camera, unit, selector}] = std::move(payload);
}

VendorControlSet::VendorControlSet(std::shared_ptr<capture::ExtensionUnits> units,
                                   std::shared_ptr<const MappingLibrary> library,
                                   std::shared_ptr<WrittenValues> written, std::string camera)
    : units_(std::move(units)),
      library_(std::move(library)),
      written_(written ? std::move(written) : std::make_shared<WrittenValues>()),
      camera_(std::move(camera)) {}

std::vector<std::string> VendorControlSet::TakeNotes() {
  return std::exchange(notes_, {});
}

HRESULT VendorControlSet::Query(const ControlDefinition& d, uint8_t request,
                                std::vector<uint8_t>& data) {
  const uint16_t size = request == uvc::kGetLen ? 2 : request == uvc::kGetInfo ? 1 : d.Length;
  data.resize(size);
  return units_->Query(d.Unit, d.Selector, request, data.data(), size);
}

HRESULT VendorControlSet::Probe() {
  if (probed_) return hr::kOk;
  if (!units_ || !library_) {
    probed_ = true;
    return hr::kOk;
  }
  uint16_t vendorId = 0, productId = 0;
  if (!units_->UsbIds(vendorId, productId)) {
    probed_ = true;
    return hr::kOk;
  }
  std::vector<Offer> offers;
  for (const auto& candidates : library_->CandidatesFor(vendorId, productId)) {
    for (const ControlDefinition* d : candidates) {
      uint8_t unitId = 0;
      if (!units_->FindUnit(d->Unit, unitId)) continue;
      std::vector<uint8_t> info, length;
      HRESULT r = Query(*d, uvc::kGetInfo, info);
      if (r == hr::kDeviceNotConnected) return r;
      if (capture::Failed(r)) {
        notes_.push_back(d->Key + " (" + d->Source + ":" + std::to_string(d->Line) +
                         "): the camera does not answer selector " + std::to_string(d->Selector) +
                         " of its unit");
        continue;
      }
      r = Query(*d, uvc::kGetLen, length);
      if (r == hr::kDeviceNotConnected) return r;
      const unsigned actual = capture::Failed(r) ? 0u : length[0] | (length[1] << 8);
      if (actual != d->Length) {
        notes_.push_back(d->Key + " (" + d->Source + ":" + std::to_string(d->Line) +
                         "): the camera's control is " + std::to_string(actual) +
                         " bytes long, not " + std::to_string(d->Length));
        continue;
      }
      Offer offer;
      offer.def = d;
      offer.unit = FormatGuid(d->Unit);
      offer.unitId = unitId;
      offer.source = d->Source + ":" + std::to_string(d->Line);
      offer.readable = d->Readable && (info[0] & uvc::kInfoGet) != 0;
      offer.writable = (info[0] & uvc::kInfoSet) != 0;
      if (d->Readable && !offer.readable)
        notes_.push_back(d->Key +
                         ": the camera cannot read it back; its last written value is shown");
      offers.push_back(offer);
      break;  // the best candidate the camera answers
    }
  }
  offers_ = std::move(offers);
  probed_ = true;
  return hr::kOk;
}

VendorControlSet::Offer* VendorControlSet::Find(const std::string& key) {
  for (Offer& o : offers_)
    if (o.def->Key == key) return &o;
  return nullptr;
}

int64_t VendorControlSet::Extract(const ControlDefinition& d, const std::vector<uint8_t>& payload) {
  uint64_t raw = 0;
  const size_t start = size_t{d.ByteOffset} * 8 + d.BitOffset;
  for (size_t i = 0; i < d.Bits; ++i) {
    const size_t pos = start + i;
    if (pos / 8 >= payload.size()) break;
    if (payload[pos / 8] & (1u << (pos % 8))) raw |= uint64_t{1} << i;
  }
  if (d.Type == ValueType::Signed && (raw & (uint64_t{1} << (d.Bits - 1))))
    return static_cast<int64_t>(raw) - (INT64_C(1) << d.Bits);
  return static_cast<int64_t>(raw);
}

void VendorControlSet::Insert(const ControlDefinition& d, std::vector<uint8_t>& payload,
                              int64_t value) {
  const uint64_t raw = static_cast<uint64_t>(value);
  const size_t start = size_t{d.ByteOffset} * 8 + d.BitOffset;
  for (size_t i = 0; i < d.Bits; ++i) {
    const size_t pos = start + i;
    if (pos / 8 >= payload.size()) break;
    const uint8_t mask = static_cast<uint8_t>(1u << (pos % 8));
    if (raw & (uint64_t{1} << i))
      payload[pos / 8] |= mask;
    else
      payload[pos / 8] &= static_cast<uint8_t>(~mask);
  }
}

int VendorControlSet::ChoiceOf(const ControlDefinition& d, const std::vector<uint8_t>& payload) {
  for (size_t i = 0; i < d.Choices.size(); ++i) {
    const Choice& c = d.Choices[i];
    if (c.Value ? *c.Value == Extract(d, payload) : c.Payload == payload)
      return static_cast<int>(i);
  }
  return -1;
}

void VendorControlSet::AskRange(Offer& o) {
  if (o.rangeAsked) return;
  o.rangeAsked = true;
  const ControlDefinition& d = *o.def;
  const bool choices = !d.IsInteger();
  if (o.readable && !d.ByPayload()) {
    std::vector<uint8_t> min, max, res, def;
    if (d.IsInteger() && capture::Succeeded(Query(d, uvc::kGetMin, min)) &&
        capture::Succeeded(Query(d, uvc::kGetMax, max))) {
      o.min = Extract(d, min);
      o.max = Extract(d, max);
      o.hasRange = o.min <= o.max;
      if (capture::Succeeded(Query(d, uvc::kGetRes, res)) && Extract(d, res) > 0)
        o.step = Extract(d, res);
    }
    if (capture::Succeeded(Query(d, uvc::kGetDef, def))) {
      o.def_ = choices ? ChoiceOf(d, def) : Extract(d, def);
      o.hasDefault = !choices || o.def_ >= 0;
    }
  }
  if (d.IsInteger()) {
    // The file's limits narrow what the camera reports, or stand in for it.
    if (!o.hasRange) {
      o.min = d.Min.value_or(d.FieldMin());
      o.max = d.Max.value_or(d.FieldMax());
      o.hasRange = true;
    } else {
      if (d.Min) o.min = std::max(o.min, *d.Min);
      if (d.Max) o.max = std::min(o.max, *d.Max);
      if (o.min > o.max) o.min = o.max;
    }
  }
}

VendorControlState VendorControlSet::Describe(const Offer& o) const {
  const ControlDefinition& d = *o.def;
  VendorControlState s;
  s.Key = d.Key;
  s.Name = d.Name;
  s.Help = d.Help;
  s.Type = d.Type;
  for (const Choice& c : d.Choices) s.Choices.emplace_back(c.Key, c.Label);
  s.Writable = o.writable;
  s.ReadBack = o.readable;
  s.HasRange = o.hasRange;
  s.Min = o.min;
  s.Max = o.max;
  s.Step = o.step;
  s.HasDefault = o.hasDefault;
  s.Default = o.def_;
  s.After = d.After;
  s.Requires = d.Requires;
  s.Unit = o.unit;
  s.UnitId = o.unitId;
  s.Selector = d.Selector;
  s.Length = d.Length;
  s.Source = o.source;
  return s;
}

HRESULT VendorControlSet::Read(std::vector<VendorControlState>& out, bool values) {
  out.clear();
  if (HRESULT r = Probe(); capture::Failed(r)) return r;
  // Controls that share a selector (an LED's mode and frequency) cost one transfer.
  std::map<std::pair<std::string, uint8_t>, std::pair<HRESULT, std::vector<uint8_t>>> current;
  for (Offer& o : offers_) {
    AskRange(o);
    VendorControlState s = Describe(o);
    const ControlDefinition& d = *o.def;
    if (d.Type == ValueType::Button || !values) {
      out.push_back(std::move(s));
      continue;
    }
    if (o.readable) {
      const auto where = std::make_pair(o.unit, d.Selector);
      auto it = current.find(where);
      if (it == current.end()) {
        std::vector<uint8_t> payload;
        const HRESULT r = Query(d, uvc::kGetCur, payload);
        if (r == hr::kDeviceNotConnected) return r;
        it = current.emplace(where, std::make_pair(r, std::move(payload))).first;
      }
      const auto& [result, payload] = it->second;
      if (capture::Failed(result)) {
        s.Error = capture::CaptureErrorText(result);
        if (s.Error.empty()) s.Error = capture::SystemErrorMessage(result);
      } else {
        s.Known = true;
        s.Raw = d.ByPayload() ? 0 : Extract(d, payload);
        s.Value = d.IsInteger() ? s.Raw : ChoiceOf(d, payload);
      }
    } else if (const auto v = written_->Value(camera_, d.Key)) {
      s.Known = true;
      s.Value = s.Raw = *v;
    }
    out.push_back(std::move(s));
  }
  return hr::kOk;
}

std::optional<int64_t> VendorControlSet::Current(Offer& o) {
  const ControlDefinition& d = *o.def;
  if (!o.readable) return written_->Value(camera_, d.Key);
  std::vector<uint8_t> payload;
  if (capture::Failed(Query(d, uvc::kGetCur, payload))) return std::nullopt;
  if (d.IsInteger()) return Extract(d, payload);
  const int choice = ChoiceOf(d, payload);
  return choice >= 0 ? std::optional<int64_t>(choice) : std::nullopt;
}

HRESULT VendorControlSet::WriteOne(Offer& o, int64_t value) {
  const ControlDefinition& d = *o.def;
  if (!o.writable) return hr::kAccessDenied;
  std::vector<uint8_t> payload;
  const Choice* choice = nullptr;
  if (d.IsInteger()) {
    AskRange(o);
    if (value < o.min || value > o.max) return hr::kInvalidArg;
  } else {
    if (value < 0 || value >= static_cast<int64_t>(d.Choices.size())) return hr::kInvalidArg;
    choice = &d.Choices[static_cast<size_t>(value)];
  }
  if (choice && !choice->Payload.empty()) {
    if (!choice->Before.empty()) {
      std::vector<uint8_t> before = choice->Before;
      if (HRESULT r = Query(d, uvc::kSetCur, before); capture::Failed(r)) return r;
    }
    payload = choice->Payload;
  } else {
    // The other fields of the payload stay as the camera holds them.
    if (o.readable) {
      if (HRESULT r = Query(d, uvc::kGetCur, payload); capture::Failed(r)) return r;
    } else {
      payload = written_->Payload(camera_, FormatGuid(d.Unit), d.Selector)
                    .value_or(std::vector<uint8_t>(d.Length, 0));
    }
    Insert(d, payload, choice ? *choice->Value : value);
  }
  std::vector<uint8_t> sent = payload;
  if (HRESULT r = Query(d, uvc::kSetCur, sent); capture::Failed(r)) return r;
  if (!o.readable && d.Type != ValueType::Button) {
    written_->SetValue(camera_, d.Key, value);
    written_->SetPayload(camera_, FormatGuid(d.Unit), d.Selector, std::move(payload));
  }
  return hr::kOk;
}

HRESULT VendorControlSet::Write(const std::string& key, int64_t value) {
  if (HRESULT r = Probe(); capture::Failed(r)) return r;
  Offer* o = Find(key);
  if (!o) return hr::kPropIdUnsupported;
  const ControlDefinition& d = *o->def;
  Offer* other = d.Requires ? Find(d.Requires->Key) : nullptr;
  const int needed = other ? other->def->ChoiceIndex(d.Requires->Value) : -1;
  if (!other || needed < 0) return WriteOne(*o, value);

  // The camera takes this control only while the other holds a certain choice.
  const std::optional<int64_t> before = Current(*other);
  const bool switching = before != needed;
  if (switching) {
    if (HRESULT r = WriteOne(*other, needed); capture::Failed(r)) return r;
  }
  const HRESULT result = WriteOne(*o, value);
  if (switching && before) {
    if (HRESULT r = WriteOne(*other, *before); capture::Failed(r) && capture::Succeeded(result))
      return r;
    notes_.push_back(d.Key + " needs " + other->def->Key + "=" + d.Requires->Value +
                     ": set for the write and put back");
  } else if (switching) {
    notes_.push_back(d.Key + " needs " + other->def->Key + "=" + d.Requires->Value +
                     ": set for the write");
  }
  return result;
}

}  // namespace lumora::vendor
