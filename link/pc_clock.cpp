/*
 * Answers from one replaceable process-wide source, or from the system's local time while none is
 * set.
 */
#include "pc_clock.h"

#include <ctime>
#include <utility>

namespace ferli {

namespace {

std::function<uint32_t()>& ClockSource() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace

uint32_t LocalWallClockSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the conversion fails, the result is unshifted UTC.
  if (localtime_r(&now, &local) == nullptr) return static_cast<uint32_t>(now);
  // tm_gmtoff is seconds east of UTC: UTC+2 adds 7200.
  return static_cast<uint32_t>(now + local.tm_gmtoff);
}

uint32_t PcClockSeconds() {
  const auto& source = ClockSource();
  return source ? source() : LocalWallClockSeconds();
}

void SetPcClock(std::function<uint32_t()> source) { ClockSource() = std::move(source); }

}  // namespace ferli
