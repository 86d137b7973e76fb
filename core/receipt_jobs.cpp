#include "receipt_jobs.h"

#include "memory_areas.h"
#include "printer.h"
#include "sales.h"

namespace ferli {

namespace {

RunState& Run() { return gImage.run; }

}  // namespace

void EndOfReceipt(uint8_t jobNumber, bool voucherPrinted) {
  RunState& run = Run();
  if (run.calculatorMode != 0) {
    run.calculatorQuantity.fill(0);
    run.calculatorMode = 1;
  }
  if (run.testOrder != 0) {
    run.receiptTotal = 0;
    run.testOrder = 0;
  }
  StartNewReceipt();
  run.displayPending = 1;
  run.keyGrace = 0;
  if (run.operatorMode) run.waitingForKey = 1;
  const bool withoutFoot = (jobNumber == job::kReceipt && !voucherPrinted) || jobNumber == job::kReceiptList ||
                           jobNumber == job::kCompleteWithoutPrint;
  if (!withoutFoot) PrintReceiptFoot();
  FinishPrintJob();
}

bool RunReceiptJob(uint8_t jobNumber) {
  if (jobNumber == job::kCompleteWithoutPrint) {
    EndOfReceipt(jobNumber, false);
    return true;
  }
  return false;
}

}  // namespace ferli
