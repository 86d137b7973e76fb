#include "transfer_progress.h"

#include <cstdio>
#include <memory>

#include "register_image.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli::cli {

namespace {

constexpr unsigned kBarWidth = 40;

// The bytes of a macro file that go on the line: a carriage return and the
// byte after it (the line end) stay off it, and "$" is the last.
uint32_t MacroBytesOnTheLine(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return 0;
  uint32_t count = 0;
  for (int c = std::getc(file.get()); c != EOF; c = std::getc(file.get())) {
    if (c == '\r') {
      std::getc(file.get());
      continue;
    }
    ++count;
    if (c == kMacroEnd) break;
  }
  return count;
}

}  // namespace

TransferProgress::TransferProgress(bool draw) : draw_(draw) {}

TransferProgress::Before TransferProgress::Look(const RegisterLink& link) {
  return {gImage.run.linkState, TransferPhase(), TransferCount(), link.LastSent()};
}

void TransferProgress::ExpectMacro(const std::string& path) { macroTotal_ = MacroBytesOnTheLine(path); }

void TransferProgress::Received(const Before& before, uint8_t byte, bool answered) {
  if (before.phase == kPhaseReceiving) {
    // The stream's first byte tells its length, as the engine reads it.
    if (before.count == 0) readoutTotal_ = byte == kShortFormMarker ? kShortReadoutBytes : kFullReadoutBytes;
    if (before.count < readoutTotal_) Show(before.count + 1, readoutTotal_);
  } else if (before.phase == kPhaseClock && TransferPhase() == kPhaseIdle) {
    clockSet_ = true;
  } else if (before.linkState == link_state::kSendingMacro && answered && byte == before.lastSent) {
    // A right echo brings the next byte; a wrong one the same byte again.
    ++macroSent_;
    Show(macroSent_, macroTotal_);
  }
}

void TransferProgress::Ticked(const Before& before, bool answered) {
  if (before.linkState == link_state::kFirstMacroByte && answered) {
    ++macroSent_;
    Show(macroSent_, macroTotal_);
  }
}

void TransferProgress::Show(uint32_t done, uint32_t total) {
  if (!draw_ || total == 0) return;
  if (done > total) done = total;
  const int percent = static_cast<int>(100ull * done / total);
  if (percent == drawnPercent_ && done != total) return;
  drawnPercent_ = percent;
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
