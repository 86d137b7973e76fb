// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt printer: printed lines go to the printer strip (and the print
// file when that option is on); the paper transport is kept as step counters
// that decide when the paper is cut.
#pragma once

#include <cstdint>

#include "register_state.h"

namespace ferli {

inline constexpr uint16_t kStripLines = 14000;
inline constexpr uint16_t kStripLineSize = 55;

namespace job {
inline constexpr uint8_t kFunctionOverview = 23;
inline constexpr uint8_t kReceipt = 37;
inline constexpr uint8_t kReceiptList = 38;
inline constexpr uint8_t kCompleteWithoutPrint = 40;
inline constexpr uint8_t kCalculatorResult = 47;
}  // namespace job

// Prints the printer line of the run state.
void PrintLine();
// Writes a C string (register spelling) into the printer line and prints it.
void PrintText(const char* text);
void PrintSeparator();
void PrintBlankLine();
void PrintTearLine();
void PrintBanner();
void PrintReceiptHead();
void PrintReceiptFoot();

void FeedSteps(int16_t steps);
void FeedToCut();
void Cut();

void RequestPrintJob(uint8_t jobNumber, AfterJobAction afterJob = nullptr);
// Runs the pending print job, if any (called by the register cycle).
void RunPrintJob();
// Runs the job's after-job action once and clears the job.
void FinishPrintJob();

// The print-to-file option: every printed line also goes to "Druckausgabe.txt",
// which is emptied at the first write of a run.
void SetPrintToFile(bool on);
bool PrintToFile();

// Printer strip readers for the front panel (PC character set, "%" doubled).
const uint8_t* FirstStripLine();
const uint8_t* NextStripLine();
void ClearStrip();
uint16_t TakeStripRedraw();
void RequestStripRedraw();
uint16_t StripLineCount();

}  // namespace ferli
