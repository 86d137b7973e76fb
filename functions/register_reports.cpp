#include "register_reports.h"

#include "printer.h"

namespace ferli {

void ReceiptList(bool) {}
void OperatorList() {}
void PrintProgrammedData() {}
void PrintKeyLabels() {}
void CalculatorFunction() {}
bool RunReportJob(uint8_t) { return false; }

}  // namespace ferli
