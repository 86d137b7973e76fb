// SPDX-License-Identifier: GPL-3.0-or-later
// The register's printed lists: the receipt list, the operator list, the
// programmed data and the key-label strips; and the goods-value calculator.
#pragma once

#include <cstdint>

namespace ferli {

// The receipt list in its three forms ("DRUCKLISTE", "BESTELLUNG",
// "ARTIKELZÄHLER"); asPrintJob when it runs as print job 38.
void ReceiptList(bool asPrintJob);
void OperatorList();         // job 41
void PrintProgrammedData();  // job 109
void PrintKeyLabels();       // job 110
void CalculatorFunction();   // 128

// Runs a report print job (38, 41, 109, 110); false for any other job.
bool RunReportJob(uint8_t jobNumber);

}  // namespace ferli
