/*
 * Finds a pin on a filter by walking its pin list and returning the first that passes a test. Both
 * public searches differ only in that test, and the result holds its own reference.
 */
#include "camera/dshow/dshow_capture_pin.h"

#include <uuids.h>

#include <functional>

namespace lumora::dshow {
namespace {

// A driver that never says "no more" cannot hold us.
constexpr int kMaxPins = 64;

ComPtr<IPin> FirstPinWhere(IBaseFilter* filter, const std::function<bool(IPin*)>& wanted) {
  if (!filter) return {};
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Put())) || !pins) return {};
  for (int i = 0; i < kMaxPins; ++i) {
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    // The end of the list is S_FALSE, which is a success code, so the test is against S_OK.
    if (pins->Next(1, pin.Put(), &fetched) != S_OK || fetched == 0 || !pin) break;
    if (wanted(pin.Get())) return pin;
  }
  return {};
}

bool IsOutput(IPin* pin) {
  // Starts as input so that a pin leaving it unwritten is not taken for an output.
  PIN_DIRECTION direction = PINDIR_INPUT;
  return SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT;
}

}  // namespace

ComPtr<IPin> FindCapturePin(IBaseFilter* filter) {
  return FirstPinWhere(filter, [](IPin* pin) {
    if (!IsOutput(pin)) return false;
    ComPtr<IKsPropertySet> properties;
    if (FAILED(pin->QueryInterface(IID_IKsPropertySet, properties.PutVoid())) || !properties)
      return false;
    GUID category{};
    DWORD returned = 0;
    // The category counts only when a whole GUID came back; a shorter answer would leave part of
    // it zero.
    return SUCCEEDED(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0,
                                     &category, sizeof category, &returned)) &&
           returned == sizeof category && IsEqualGUID(category, PIN_CATEGORY_CAPTURE);
  });
}

ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
  return FirstPinWhere(filter, [direction](IPin* pin) {
    PIN_DIRECTION d = PINDIR_INPUT;
    return SUCCEEDED(pin->QueryDirection(&d)) && d == direction;
  });
}

}  // namespace lumora::dshow
