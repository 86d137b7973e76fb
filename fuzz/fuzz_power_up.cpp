// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary memories and keys: the register starts from DeviceMemory and
// DataSetStore filled from the input, then runs a key sequence taken from it.
// Layout: two bytes key count n, n key bytes (each a register key code; 0xFF
// means one second passes, 0xFE presents an operator key given by the next
// byte), then the memory bytes, repeated until both memories are filled.
#include <cstddef>
#include <cstdint>

#include "register_image.h"

namespace {

void FillMemories(const uint8_t* bytes, std::size_t size) {
  auto& image = ferli::gImage;
  const std::size_t total = image.deviceMemory.size() + image.dataSetStore.size();
  for (std::size_t i = 0; i < total; ++i) {
    const uint8_t value = size == 0 ? 0 : bytes[i % size];
    if (i < image.deviceMemory.size()) {
      image.deviceMemory[i] = value;
    } else {
      image.dataSetStore[i - image.deviceMemory.size()] = value;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    // A register without a serial link: what it asks of the link goes nowhere.
    ferli::Hooks().startReceiving.Take([] {});
    ferli::Hooks().requestCycle.Take([] {});
    return true;
  }();
  (void)installed;
  if (size < 2) return 0;
  std::size_t keyCount = static_cast<std::size_t>(data[0] | (data[1] << 8));
  if (keyCount > size - 2) keyCount = size - 2;
  const uint8_t* keys = data + 2;
  FillMemories(keys + keyCount, size - 2 - keyCount);

  ferli::PowerUp();
  ferli::RegisterCycle();
  uint32_t clock = 1797595200;
  for (std::size_t i = 0; i < keyCount; ++i) {
    const uint8_t code = keys[i];
    if (code == 0xFF) {
      ferli::ClockTick(clock, clock + 1);
      ++clock;
      ferli::RegisterCycle();
    } else if (code == 0xFE && i + 1 < keyCount) {
      ferli::PresentOperatorKey(keys[++i]);
      ferli::RegisterCycle();
    } else {
      ferli::FeedKeyCode(code);
      ferli::KeyHandler();
      ferli::RegisterCycle();
    }
  }
  return 0;
}
