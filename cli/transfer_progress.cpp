// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_progress.h"

#include <cstdio>

namespace ferli::cli {

namespace {

// The string of equals signs in Show has to be at least this long, since the bar is cut from it.
constexpr unsigned kBarWidth = 40;

}  // namespace

TransferProgress::TransferProgress(bool draw) : draw_(draw) {}

void TransferProgress::Received(const Before& before, uint8_t byte, bool answered) {
  if (meter_.Received(before, byte, answered)) Show(meter_.Done(), meter_.Total());
}

void TransferProgress::Ticked(const Before& before, bool answered) {
  if (meter_.Ticked(before, answered)) Show(meter_.Done(), meter_.Total());
}

void TransferProgress::Show(uint32_t done, uint32_t total) {
  if (!draw_ || total == 0) return;
  if (done > total) done = total;
  const int percent = static_cast<int>(100ull * done / total);
  if (percent == drawnPercent_ && done != total) return;
  drawnPercent_ = percent;
  // The precision cuts the string and the width pads it: 500 of 2000 bytes give 25 % and 10 signs
  // followed by 30 blanks. The 64-bit products keep large counts from overflowing.
  const auto filled = static_cast<int>(uint64_t{kBarWidth} * done / total);
  std::fprintf(stderr, "\r[%-*.*s] %3d %% %u / %u bytes", static_cast<int>(kBarWidth), filled,
               "========================================", percent, static_cast<unsigned>(done),
               static_cast<unsigned>(total));
  std::fflush(stderr);
  shown_ = true;
  // The bar that is full ends its line.
  if (done == total) BreakLine();
}

void TransferProgress::BreakLine() {
  if (!shown_) return;
  std::fputc('\n', stderr);
  shown_ = false;
  drawnPercent_ = -1;
}

}  // namespace ferli::cli
