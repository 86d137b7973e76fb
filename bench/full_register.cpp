// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_register.h"

#include <string>

#include "register_image.h"

namespace ferli::bench {

// Fills the global register image with fixed data, so each call gives a benchmark the same
// contents. Articles and texts are written first, then the configuration is derived and the
// programming data saved once at the end; operator records are saved one by one as they are
// filled.
void ProgramFullRegister() {
  for (unsigned a = 0; a < 30; ++a) {
    uint8_t* article = ArticleBytes(a);
    const std::string name = "ARTIKEL MIT LANGEM NAMEN " + std::to_string(a);
    SetDeviceText(article + art::kName, prog::kTextSize, name.c_str());
    SetDeviceText(article + art::kCombinationName, prog::kTextSize, ("KOMBI " + std::to_string(a)).c_str());
    article[art::kHasCombination] = 1;
    article[art::kCounter] = static_cast<uint8_t>(a % 30);
    article[art::kValidPrices] = 7;
    // Prices differ by article and level: article 5 gets 105, 115 and 125.
    for (unsigned l = 0; l < 3; ++l) WriteTripleU16(PriceBytes(a, l), static_cast<uint16_t>(100 + a + 10 * l));
    WriteTripleU16(CombinationPriceBytes(a), 150);
    PutArticleOnKey(a, a);
  }
  for (unsigned o = 0; o < 12; ++o) {
    uint8_t* record = OperatorRecordOf(o);
    SetDeviceText(record + op::kName, op::kNameSize, ("BEDIENER " + std::to_string(o)).c_str());
    // Key numbers start at 1, so record 0 answers to key 1 and record 11 to key 12.
    record[op::kKeyNumber] = static_cast<uint8_t>(o + 1);
    record[op::kOperatingMode] = 1;
    SaveArea(Area::OperatorRecord, o);
  }
  for (unsigned k = 0; k < 3; ++k) {
    SetDeviceText(HeadingLine(k), 28, "SOMMERFEST AM SEE 2026");
    SetDeviceText(LandlordText(k), 28, "VIELEN DANK UND BIS BALD");
  }
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
}

}  // namespace ferli::bench
