// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core_hooks.h"
#include "device_text.h"
#include "function_dispatcher.h"
#include "memory_areas.h"
#include "receipt_jobs.h"
#include "register_time.h"

namespace ferli {

namespace {

constexpr int16_t kStepsPerLine = 30;
constexpr char kPrintFileName[] = "Druckausgabe.txt";

// The strip shows what the register printed since the last key. Lines are
// stored converted for the PC, "%" doubled; clearing only empties the lines
// in use, so that clearing at every key stays cheap.
struct PrinterStrip {
  // A line of 27 "%" doubles to 54 bytes, which with the closing zero fills kStripLineSize
  // exactly.
  std::array<std::array<uint8_t, kStripLineSize>, kStripLines> lines{};
  uint16_t count = 0;
  uint16_t readPosition = 0;
  uint16_t redrawRequest = 0;
};

PrinterStrip& Strip() {
  static const std::unique_ptr<PrinterStrip> strip = std::make_unique<PrinterStrip>();
  return *strip;
}

struct PrintFile {
  bool on = false;
  bool firstWrite = true;
};

PrintFile& PrintFileState() {
  static PrintFile file;
  return file;
}

void WriteToPrintFile(const uint8_t* line) {
  PrintFile& file = PrintFileState();
  std::FILE* out = std::fopen(kPrintFileName, file.firstWrite ? "wb" : "ab");
  if (out == nullptr) return;  // the register prints on without its copy
  // Cleared only after a successful open, so a failed first attempt still leaves the emptying of
  // the old file to the next one. Switching the option off and on again does not reset it; later
  // lines are appended.
  file.firstWrite = false;
  std::fwrite(line, 1, DeviceTextLength(line, 27), out);
  std::fwrite("\r\n", 1, 2, out);
  std::fclose(out);
}

void StoreStripLine(const uint8_t* line) {
  PrinterStrip& strip = Strip();
  // The last slot is never filled: at most 13999 lines are kept, so the empty line that ends the
  // strip always has room. Further lines are dropped from the strip until ClearStrip.
  if (strip.count >= kStripLines - 1) return;
  auto& target = strip.lines[strip.count];
  target.fill(0);
  const std::size_t length = DeviceTextLength(line, 27);
  std::size_t out = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t c = DeviceToPcChar(line[i]);
    target[out++] = c;
    if (c == '%') target[out++] = c;
  }
  ++strip.count;
  strip.lines[strip.count][0] = 0;
}

int16_t LessSteps(int16_t distance, int16_t steps) {
  return static_cast<int16_t>(distance > steps ? distance - steps : 0);
}

void PaperStep() {
  RunState& run = Run();
  --run.cutDistance;
  --run.footDistance;
  // PrintLine can bring the distance to 0 without cutting; the cut then waits for the next fed
  // step. During a test order it stays pending.
  if (run.cutPending && run.testOrder == 0 && run.cutDistance < 1) Cut();
}

void FillPrinterLine(uint8_t c) {
  RunState& run = Run();
  std::memset(run.printerLine.data(), c, 27);
  run.printerLine[27] = 0;
}

void PrintHeadingLine(unsigned k) {
  RunState& run = Run();
  const uint8_t* heading = ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k);
  if ((run.headingFlags & (1u << k)) == 0) {
    std::memcpy(run.printerLine.data(), heading, prog::kTextSize);
    run.printerLine[27] = 0;
    PrintLine();
    return;
  }
  uint8_t date[6];
  DateFromSeconds(ClockSeconds(), date);
  char text[48];
  if (k == 0) {
    std::snprintf(text, sizeof text, "%02u.%02u.%u", unsigned{date[3]}, unsigned{date[4]}, date[5] + 1970u);
  } else {
    std::snprintf(text, sizeof text, "%02u.%02u.%u        %02u:%02u:%02u", unsigned{date[3]}, unsigned{date[4]},
                  date[5] + 1970u, unsigned{date[2]}, unsigned{date[1]}, unsigned{date[0]});
  }
  PrintText(text);
}

bool LandlordTextsShown() {
  RunState& run = Run();
  if (*SystemBytes(sys::kLandlordTexts) == 0) return false;
  // In operator mode the texts appear only for an operator whose privilege is 1, so the record has
  // to be loaded before it is read.
  if (!run.operatorMode) return true;
  const uint8_t current = CurrentOperatorNumber();
  LoadArea(Area::OperatorRecord, current);
  return OperatorBytes(current)[op::kPrivilege] == 1;
}

}  // namespace

void PrintLine() {
  RunState& run = Run();
  run.printerLine[27] = 0;
  if (PrintFileState().on) WriteToPrintFile(run.printerLine.data());
  run.cutDistance = LessSteps(run.cutDistance, kStepsPerLine);
  run.footDistance = LessSteps(run.footDistance, kStepsPerLine);
  StoreStripLine(run.printerLine.data());
  Hooks().linePrinted.Notify(run.printerLine.data());
}

void PrintText(const char* text) {
  SetDeviceText(Run().printerLine.data(), Run().printerLine.size(), text);
  PrintLine();
}

void PrintSeparator() {
  FillPrinterLine('-');
  PrintLine();
}

void PrintBlankLine() {
  FillPrinterLine(' ');
  PrintLine();
}

void PrintTearLine() {
  if (Run().testOrder != 0) return;
  FillPrinterLine('~');
  PrintLine();
}

void PrintBanner() {
  RunState& run = Run();
  run.printerLine = run.bannerLine;
  PrintLine();
}

void PrintReceiptHead() {
  RunState& run = Run();
  PrintTearLine();
  if (run.firstHead == 0) {
    run.firstHead = 1;
  } else {
    run.cutPending = 1;
  }
  // The cut belongs at the tear line, 120 steps back. With three heading lines, 15 fed steps and 3
  // x 30 printed ones leave 15 for the last feed; without headings it feeds 105.
  run.cutDistance = 120;
  FeedSteps(15);
  for (unsigned k = 0; k < 3; ++k) {
    // An empty stored text ends the heading, even if the date bit of that line is set.
    if (*ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k) == 0) break;
    PrintHeadingLine(k);
  }
  if (run.cutDistance > 0) FeedSteps(run.cutDistance);
}

void PrintReceiptFoot() {
  RunState& run = Run();
  PrintTearLine();
  run.cutPending = 1;
  run.cutDistance = 120;
  run.footDistance = 210;
  if (LandlordTextsShown()) {
    for (unsigned k = 0; k < 3; ++k) {
      const uint8_t* text = SystemBytes(sys::kLandlordTexts + prog::kTextSize * k);
      if (text[0] == 0) break;
      std::memcpy(run.printerLine.data(), text, prog::kTextSize);
      PrintLine();
    }
  }
  if (run.cutPending) FeedSteps(run.cutDistance);
  if (run.footDistance > 0) FeedSteps(run.footDistance);
}

void FeedSteps(int16_t steps) {
  RunState& run = Run();
  // The count is passed by value, so callers may hand over cutDistance although each step lowers
  // it. Zero or negative counts feed nothing.
  run.stepsToFeed = steps;
  for (int16_t step = 0; step < steps; ++step) PaperStep();
  run.stepsToFeed = 0;
}

void FeedToCut() {
  RunState& run = Run();
  run.cutPending = 1;
  if (run.cutDistance > 0) FeedSteps(run.cutDistance);
}

void Cut() {
  uint8_t* cuts = SystemBytes(sys::kCutCount);
  StoreU32(cuts, LoadU32(cuts) + 1);
  Run().cutPending = 0;
}

void RequestPrintJob(uint8_t jobNumber, AfterJobAction afterJob) {
  Run().printJob = jobNumber;
  Run().afterJob = afterJob;
}

void RunPrintJob() {
  RunState& run = Run();
  const uint8_t jobNumber = run.printJob;
  if (jobNumber == 0) return;
  // Receipt jobs finish themselves through EndOfReceipt; only the function jobs need
  // FinishPrintJob here.
  if (!RunReceiptJob(jobNumber)) {
    RunFunctionPrintJob(jobNumber);
    FinishPrintJob();
  }
}

void FinishPrintJob() {
  RunState& run = Run();
  const AfterJobAction action = run.afterJob;
  // Job and action are cleared before the call, so that an action may request the next job without
  // having it wiped afterwards.
  run.afterJob = nullptr;
  run.printJob = 0;
  if (action != nullptr) action();
}

void SetPrintToFile(bool on) { PrintFileState().on = on; }
bool PrintToFile() { return PrintFileState().on; }

// The readers stop at the first empty line: the line after the last one is
// always empty, and so is any empty line the register printed.
const uint8_t* FirstStripLine() {
  PrinterStrip& strip = Strip();
  strip.readPosition = 1;
  return strip.lines[0][0] == 0 ? nullptr : strip.lines[0].data();
}

const uint8_t* NextStripLine() {
  PrinterStrip& strip = Strip();
  if (strip.readPosition >= kStripLines) return nullptr;
  const uint8_t* line = strip.lines[strip.readPosition++].data();
  return line[0] == 0 ? nullptr : line;
}

void ClearStrip() {
  PrinterStrip& strip = Strip();
  // Emptying the first byte is enough, because StoreStripLine zeroes a whole line before it fills
  // it.
  for (uint16_t i = 0; i <= strip.count && i < kStripLines; ++i) strip.lines[i][0] = 0;
  strip.count = 0;
  strip.readPosition = 0;
}

uint16_t TakeStripRedraw() {
  PrinterStrip& strip = Strip();
  // In function mode the request is kept, not lost, and is delivered once the mode has changed.
  if (Run().mode == kModeFunction) return 0;
  const uint16_t request = strip.redrawRequest;
  strip.redrawRequest = 0;
  return request;
}

void RequestStripRedraw() { Strip().redrawRequest = 1; }
uint16_t StripLineCount() { return Strip().count; }

}  // namespace ferli
