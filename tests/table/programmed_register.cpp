// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmed_register.h"

#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"

namespace ferli::test {

// Programs the register with one fixed data set that puts values on every sheet of the article
// table. Articles and operators come first, then texts and settings; FinishProgramming() and the
// three SaveArea() calls close the work, so a new value belongs before them. The tests compare
// these values with fixed bytes and a golden grid, so a change here needs a matching change there.
void ProgramRegisterForEverySheet() {
  ProgramArticle(0, {.key = 0,
                     .name = "BIER 0.5L",
                     .prices = {350, 300, kNoPrice},
                     .counter = 2,
                     .combination = "PFAND",
                     .combinationPrice = 200});
  // Equal prices 1 and 2 let a test see that price 2 then counts as missing in the table.
  ProgramArticle(
      1, {.key = 1, .name = "K\xE1SE", .prices = {250, 250, 200}, .counter = 30, .mode = PrintMode::Collective});
  ProgramArticle(2, {.key = 24,
                     .name = "SCHNITZEL",
                     .prices = {1250, 1100, 990},
                     .mode = PrintMode::NoVoucher,
                     .combination = "BEILAGE",
                     .combinationPrice = 0,
                     .combinationVoucher = false});
  ProgramArticle(3, {.key = 14, .name = "CURRYWURST", .prices = {450, kNoPrice, kNoPrice}});
  ProgramArticle(4, {.key = 29, .name = "KAFFEE 100%", .prices = {65499, kNoPrice, kNoPrice}, .counter = 17});

  ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 1});
  ProgramOperator(1, {.keyNumber = 31, .name = "BERT M\xF5LLER", .priceLevel = 2, .mode = 2, .privilege = 0});
  // Slots 2, 3 and 4 have names but the key numbers 255, 0 and 32; the table data holds 255 for
  // both 0 and 32.
  ProgramOperator(2, {.keyNumber = 255, .name = "FREI"});
  ProgramOperator(3, {.keyNumber = 0, .name = "NULL"});
  ProgramOperator(4, {.keyNumber = 32, .name = "XXXII"});
  ProgramOperator(5, {.keyNumber = 7, .name = "CAROLA", .priceLevel = 1, .mode = 1, .privilege = 0});

  SetDeviceText(HeadingLine(0), 28, "SOMMERFEST");
  SetDeviceText(HeadingLine(1), 28, "M\xF5NCHEN & UMGEBUNG");
  SetDeviceText(HeadingLine(2), 28, "");
  SetDeviceText(TaxNumberText(), 28, "12/345/67890");
  SetFreeReceiptsSetting(true);
  SetTurboModeSetting(false);
  SetAutoPrintListSetting(true);
  SetShowSumSetting(true);
  SetCommission(1250);
  SetExchangeRate(15432);
  SetDeviceText(CurrencyName(0), 4, "EUR");
  SetDeviceText(CurrencyName(1), 4, "CHF");
  SetDeviceText(PriceLevelText(0), 14, "NORMAL");
  SetDeviceText(PriceLevelText(1), 14, "HAPPY HOUR");
  SetDeviceText(PriceLevelText(2), 14, "");
  SetDeviceText(LandlordText(0), 28, "DANKE");
  SetDeviceText(LandlordText(2), 28, "TEL. 0815");
  SetRentalNote(0, "HERR M\xF5LLER");
  SetRentalNote(3, "INFO@FEST.DE");
  // Index 9 is the last of the ten notes, which take 280 bytes in the table data.
  SetRentalNote(9, "LETZTE NOTIZ");
  FinishProgramming();
  SaveArea(Area::SystemBlock);
  SaveArea(Area::ExchangeRate);
  SaveArea(Area::Commission);
}

}  // namespace ferli::test
