// The few places where the register core hands over to the layers above it:
// the function menu and its entry routines live in functions/, the transfer
// files in link/. Each layer installs its part once at start.
#pragma once

#include <cstdint>

namespace ferli {

struct CoreHooks {
  // functions/: the function dispatcher (mode "6", first call, after PIN)
  void (*dispatchFunction)() = nullptr;
  // functions/: the article key selection of the article programming (mode "9")
  void (*articleKeySelection)() = nullptr;
  // functions/: print jobs of the function layer; false when the job is unknown
  bool (*runFunctionPrintJob)(uint8_t job) = nullptr;
  // functions/: the receipt list that follows a receipt with "AUTO DRUCKLISTE"
  void (*receiptList)() = nullptr;
  // functions/: entry routines used by the idle mode and the PIN prompt
  void (*clearEntry)() = nullptr;
  void (*numberEntry)() = nullptr;
  uint32_t (*entryAmount)() = nullptr;
  void (*pinEntry)() = nullptr;
  // link/: register function 119 prepares to receive a memory image
  void (*startReceiving)() = nullptr;
  // link/: the link controller's part of a link reset (receive file, counts)
  void (*resetLink)() = nullptr;
  // link/: asks the link controller to run a register cycle soon
  void (*requestCycle)() = nullptr;
  // every printed line, in the register's character set (27 characters + NUL)
  void (*linePrinted)(const uint8_t* line) = nullptr;
  // every record handed to the journal (the 5 bytes of the record buffer);
  // the simulated register keeps none, but a watcher may
  void (*journalAppended)(const uint8_t* record) = nullptr;
};

CoreHooks& Hooks();

// The entry routines as the core calls them; without the function layer
// installed they do nothing (and the amount is 0).
void ClearEntryNow();
void RunNumberEntry();
uint32_t EnteredAmount();
void RunPinEntry();

// Brings the link to its idle state: no transfer, no link job.
void ResetLinkState();

}  // namespace ferli
