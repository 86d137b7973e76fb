// SPDX-License-Identifier: GPL-3.0-or-later
// Function 102 on the keys: choosing an article key, then its name, prices,
// print mode, counter and combination item, one prompt after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

constexpr char kOpen[] = "l102e58293e";  // Reset, function 102, the PIN

// A display line as the front panel shows it: PC spelling, 20 characters.
std::string Shown(const std::string& deviceSpelling) {
  std::string text = Pc(deviceSpelling);
  text.resize(20, ' ');
  return text;
}

const std::string kChooseKeyLine1 = Shown("ARTIKEL\xE1NDERUNG");

std::string Text(const uint8_t* field) { return reinterpret_cast<const char*>(field); }
std::string NameOf(unsigned a) { return Text(ArticleBytes(a) + art::kName); }
std::string CombinationOf(unsigned a) { return Text(ArticleBytes(a) + art::kCombinationName); }
uint8_t KeyMapEntry(unsigned k) { return ProgrammingBytes(prog::kKeyMap)[k]; }

// The value of a u16 TripleValue, checked to be the same in all three copies.
uint16_t Triple(const uint8_t* at) {
  const uint16_t value = LoadU16(at);
  EXPECT_EQ(LoadU16(at + 2), value);
  EXPECT_EQ(LoadU16(at + 4), value);
  return value;
}
uint16_t PriceOf(unsigned a, unsigned level) { return Triple(PriceBytes(a, level)); }
uint16_t CombinationPriceOf(unsigned a) { return Triple(CombinationPriceBytes(a)); }

bool Printed(const ScenarioResult& r, const std::string& line) {
  return std::find(r.printed.begin(), r.printed.end(), Pc(line)) != r.printed.end();
}

std::vector<std::string> SoldWarning() {
  return {"ACHTUNG",
          "DER ARTIKEL WURDE BEREITS",
          "VERKAUFT. WIRD SEIN PREIS",
          Pc("GE\xE1NDERT IST DIE KORREKTE"),
          "BERECHNUNG DES UMSATZES",
          Pc("NICHT MEHR M\xEFGLICH.")};
}

unsigned WarningsPrinted(const ScenarioResult& r) {
  return static_cast<unsigned>(std::count(r.printed.begin(), r.printed.end(), std::string("ACHTUNG")));
}

struct Prompt {
  const char* keys;
  const char* line1;  // register spelling
  const char* line2;
};

// Runs the keys of each prompt and checks the display after them.
void ExpectPrompts(Scenario& s, const std::vector<Prompt>& prompts) {
  for (const Prompt& p : prompts) {
    const ScenarioResult r = s.Keys(p.keys);
    EXPECT_EQ(r.line1, Shown(p.line1)) << "after " << p.keys;
    EXPECT_EQ(r.line2, Shown(p.line2)) << "after " << p.keys;
  }
}

// ---- a new article from the first key to its vouchers -------------------------------

TEST(ArticleDialogue, NewArticleThroughEveryPromptIsSavedOnResetAndSold) {
  Scenario s;
  ExpectPrompts(s, {
                       {"l102e", "ARTIKELDATEN", "GEHEIMZAHL:    -----"},
                       {"58293e", "ARTIKEL\xE1NDERUNG", "W\xE1HLE TASTE (A O)"},
                       {"B", "GEBE ARTIKELNAME EIN", "--------------------"},
                       {"BIER", "GEBE ARTIKELNAME EIN", "BIER"},
                       {"e", "BIER", "PREIS 1      ---.--"},
                       {"2.5", "BIER", "PREIS 1      2.50"},
                       {"e", "BIER", "PREIS 2      ---.--"},
                       {"3e", "BIER", "PREIS 3      ---.--"},
                       {"3.2e", "BONDRUCK 2(SAMMEL)", "1(EINZEL) 0(KEINE) 1"},
                       {"2", "BONDRUCK 2(SAMMEL)", "1(EINZEL) 0(KEINE)2"},
                       {"e", "BIER", "AUSGABETHEKE      1"},
                       {"4e", "GEBE KOMBINAME EIN", "--------------------"},
                       {"PFAND", "GEBE KOMBINAME EIN", "PFAND"},
                       {"e", "PFAND", "PREIS        ---.--"},
                       {"0.5e", "KOMBIBONS DRUCKEN?", "1(JA) ODER 0(NEIN) 1"},
                       {"1e", "ARTIKEL\xE1NDERUNG", "W\xE1HLE TASTE (B O)"},
                   });

  // Key B carried nothing, so the article of index 1 became the new article.
  const uint8_t* bier = ArticleBytes(1);
  EXPECT_EQ(KeyMapEntry(1), 1);
  EXPECT_EQ(bier[art::kActive], 1);
  EXPECT_EQ(NameOf(1), "BIER");
  EXPECT_EQ(PriceOf(1, 0), 250);
  EXPECT_EQ(PriceOf(1, 1), 300);
  EXPECT_EQ(PriceOf(1, 2), 320);
  EXPECT_EQ(bier[art::kValidPrices], 0x07);
  EXPECT_EQ(bier[art::kFlags] & (art::kFlagNoVoucher | art::kFlagCollective), art::kFlagCollective);
  EXPECT_EQ(bier[art::kCounter], 3);
  EXPECT_EQ(bier[art::kHasCombination], 1);
  EXPECT_EQ(CombinationOf(1), "PFAND");
  EXPECT_EQ(CombinationPriceOf(1), 50);
  EXPECT_EQ(bier[art::kCombinationFlags] & art::kFlagNoVoucher, 0);
  EXPECT_EQ(*ProgrammingBytes(prog::kDataPresent), 1);

  // The save waits for the idle mode that "Reset" returns to.
  const std::size_t bierInMemory = mem::kProgrammingArea + prog::kArticles + prog::kArticleRecordSize * 1;
  EXPECT_EQ(gImage.deviceMemory[bierInMemory], 0);
  s.Keys("l");
  EXPECT_EQ(Text(&gImage.deviceMemory[bierInMemory]), "BIER");
  EXPECT_EQ(gImage.deviceMemory[prog::kKeyMap + 1], 1);
  EXPECT_EQ(LoadU16(&gImage.deviceMemory[mem::kPriceTable + 18 * 1 + 6 * 1]), 300);
  EXPECT_EQ(LoadU16(&gImage.deviceMemory[mem::kCombinationPrices + 6 * 1]), 50);

  // Sold twice: the article and its deposit each print their vouchers.
  const ScenarioResult sold = s.Keys("BBe");
  EXPECT_EQ(std::count(sold.printed.begin(), sold.printed.end(), std::string("BIER")), 2);
  EXPECT_EQ(std::count(sold.printed.begin(), sold.printed.end(), std::string("PFAND")), 2);
  EXPECT_TRUE(Printed(sold, "BON 00001          2.50 EUR"));
  EXPECT_TRUE(Printed(sold, "BON 00001          0.50 EUR"));
}

TEST(ArticleDialogue, AnExistingArticleShowsItsValuesAndKeepsThemOnEnter) {
  Scenario s;
  ProgramArticle(5, {.key = 1,
                     .name = "COLA",
                     .prices = {180, 200, kNoPrice},
                     .counter = 7,
                     .mode = PrintMode::NoVoucher,
                     .combination = "BECHER",
                     .combinationPrice = 100,
                     .combinationVoucher = false});
  FinishProgramming();
  s.Keys(kOpen);
  // Key B carries article 5: its values are offered, and Enter keeps each.
  ExpectPrompts(s, {
                       {"B", "GEBE ARTIKELNAME EIN", "COLA"},
                       {"e", "COLA", "PREIS 1        1.80"},
                       {"e", "COLA", "PREIS 2        2.00"},
                       {"e", "COLA", "PREIS 3      ---.--"},
                       {"e", "BONDRUCK 2(SAMMEL)", "1(EINZEL) 0(KEINE) 0"},
                       {"e", "COLA", "AUSGABETHEKE      7"},
                       {"e", "GEBE KOMBINAME EIN", "BECHER"},
                       {"e", "BECHER", "PREIS          1.00"},
                       {"e", "KOMBIBONS DRUCKEN?", "1(JA) ODER 0(NEIN) 0"},
                       {"e", "ARTIKEL\xE1NDERUNG", "W\xE1HLE TASTE (B O)"},
                   });
  const uint8_t* cola = ArticleBytes(5);
  EXPECT_EQ(NameOf(5), "COLA");
  EXPECT_EQ(PriceOf(5, 0), 180);
  EXPECT_EQ(PriceOf(5, 1), 200);
  EXPECT_EQ(cola[art::kValidPrices], 0x03);
  EXPECT_EQ(cola[art::kFlags] & art::kFlagNoVoucher, art::kFlagNoVoucher);
  EXPECT_EQ(cola[art::kCounter], 6);
  EXPECT_EQ(CombinationPriceOf(5), 100);
  EXPECT_EQ(cola[art::kCombinationFlags] & art::kFlagNoVoucher, art::kFlagNoVoucher);
  EXPECT_EQ(NameOf(1), "") << "the article of the key's own index is untouched";
}

// "Storno" on an empty entry goes one prompt back; wrong counters stay.
TEST(ArticleDialogue, StornoStepsBackAndAWrongCounterIsAskedAgain) {
  Scenario s;
  ProgramArticle(1, {.key = 1,
                     .name = "BIER",
                     .prices = {250, kNoPrice, kNoPrice},
                     .counter = 2,
                     .combination = "PFAND",
                     .combinationPrice = 50});
  FinishProgramming();
  s.Keys(kOpen);
  ExpectPrompts(s, {
                       {"Beeeeeeee", "KOMBIBONS DRUCKEN?", "1(JA) ODER 0(NEIN) 1"},
                       {"k", "PFAND", "PREIS          0.50"},
                       {"k", "GEBE KOMBINAME EIN", "PFAND"},
                       {"k", "BIER", "AUSGABETHEKE      2"},
                       {"31e", "BIER", "AUSGABETHEKE      2"},
                       {"0e", "BIER", "AUSGABETHEKE      2"},
                       {"12k", "BIER", "AUSGABETHEKE      2"},
                       {"k", "BONDRUCK 2(SAMMEL)", "1(EINZEL) 0(KEINE) 1"},
                       {"k", "BIER", "PREIS 3      ---.--"},
                       {"kk", "BIER", "PREIS 1        2.50"},
                       {"k", "GEBE ARTIKELNAME EIN", "BIER"},
                       {"k", "ARTIKEL\xE1NDERUNG", "W\xE1HLE TASTE (B O)"},
                   });
  EXPECT_EQ(ArticleBytes(1)[art::kCounter], 1);
}

// ---- the key choice ---------------------------------------------------------------

struct KeyLetterCase {
  const char* keys;  // keys chosen one after the other, each left with "Storno"
  const char* line2;
};

TEST(ArticleDialogue, ThePromptNamesTheLastChosenKeyOfEachGroup) {
  // clang-format off
  const KeyLetterCase cases[] = {
      {"C", "W\xE1HLE TASTE (C O)"},   {"N", "W\xE1HLE TASTE (N O)"},
      {"P", "W\xE1HLE TASTE (A P)"},   {"Z", "W\xE1HLE TASTE (A Z)"},
      {"Y", "W\xE1HLE TASTE (^ O)"},   {"^", "W\xE1HLE TASTE (A _)"},
      {"[", "W\xE1HLE TASTE (A \xC4)"}, {"\\", "W\xE1HLE TASTE (A \xD6)"},
      {"]", "W\xE1HLE TASTE (A \xDC)"}, {"DQ", "W\xE1HLE TASTE (D Q)"},
  };
  // clang-format on
  for (const KeyLetterCase& c : cases) {
    Scenario s;
    s.Keys(kOpen);
    std::string keys;
    for (const char* k = c.keys; *k != 0; ++k) keys += std::string(1, *k) + "k";
    const ScenarioResult r = s.Keys(keys);
    EXPECT_EQ(r.line1, kChooseKeyLine1) << c.keys;
    EXPECT_EQ(r.line2, Shown(c.line2)) << c.keys;
  }
}

TEST(ArticleDialogue, OnlyArticleKeysChooseAndEachArticleStaysItsOwn) {
  Scenario s;
  ProgramArticle(1, {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
  ProgramArticle(2, {.key = 2, .name = "WEIN", .prices = {400, kNoPrice, kNoPrice}});
  FinishProgramming();
  s.Keys(kOpen);
  const ScenarioResult waiting = s.Keys("e5.k");
  EXPECT_EQ(waiting.line1, kChooseKeyLine1);
  EXPECT_EQ(waiting.line2, Shown("W\xE1HLE TASTE (A O)"));
  // An article key pressed while BIER's price is typed does not switch to WEIN.
  s.Keys("BeC3e");
  EXPECT_EQ(PriceOf(1, 0), 300);
  EXPECT_EQ(PriceOf(2, 0), 400);
}

// ---- names -------------------------------------------------------------------------

TEST(ArticleDialogue, ANameUsedByAnotherArticleIsRefused) {
  Scenario s;
  ProgramArticle(1, {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
  ProgramArticle(2, {.key = 3, .name = "WEIN", .prices = {400, kNoPrice, kNoPrice}});
  FinishProgramming();
  s.Keys(kOpen);
  const ScenarioResult refused = s.Keys("EWEINe");
  EXPECT_EQ(refused.line1, Shown("ARTIKEL SCHON"));
  EXPECT_EQ(refused.line2, Shown("AUF TASTE 4")) << "WEIN lies on key D, the fourth";
  EXPECT_EQ(NameOf(4), "");
  EXPECT_EQ(KeyMapEntry(4), prog::kNoArticle);
  // Back at the key choice; an article may keep its own name.
  const ScenarioResult own = s.Keys("BBIERe");
  EXPECT_EQ(own.line2, Shown("PREIS 1        2.50"));
  const ScenarioResult renamed = s.Keys("kPILSe");
  EXPECT_EQ(renamed.line1, Shown("PILS"));
  EXPECT_EQ(NameOf(1), "PILS");
}

TEST(ArticleDialogue, DeleteWordsAndBlanksTakeTheArticleOffItsKey) {
  const char* const words[] = {"DEL", "L\\SCHEN", "^^"};  // "\\" types Ö, "^" a blank
  for (const char* word : words) {
    Scenario s;
    ProgramArticle(1, {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    FinishProgramming();
    s.Keys(kOpen);
    const ScenarioResult r = s.Keys(std::string("B") + word + "e");
    EXPECT_EQ(r.line1, kChooseKeyLine1) << word;
    EXPECT_EQ(r.line2, Shown("W\xE1HLE TASTE (B O)")) << word;
    EXPECT_EQ(KeyMapEntry(1), prog::kNoArticle) << word;
    EXPECT_EQ(ArticleBytes(1)[art::kActive], 0) << word;
    // The key is free again: it offers a new article and sells nothing.
    EXPECT_EQ(s.Keys("B").line2, Shown("--------------------")) << word;
    s.Keys("l");
    EXPECT_EQ(gImage.deviceMemory[prog::kKeyMap + 1], prog::kNoArticle) << word;
    EXPECT_TRUE(s.Keys("Be").printed.empty()) << word;
  }
}

TEST(ArticleDialogue, ANewArticleWithoutAFirstPriceLeavesItsKey) {
  Scenario s;
  s.Keys(kOpen);
  const ScenarioResult r = s.Keys("BBIERee");
  EXPECT_EQ(r.line1, kChooseKeyLine1);
  EXPECT_EQ(KeyMapEntry(1), prog::kNoArticle);
  EXPECT_EQ(ArticleBytes(1)[art::kActive], 0);
  // A new article without a name does not even get to its price.
  EXPECT_EQ(s.Keys("Ce").line1, kChooseKeyLine1);
  EXPECT_EQ(KeyMapEntry(2), prog::kNoArticle);
}

// ---- prices --------------------------------------------------------------------------

TEST(ArticleDialogue, APriceEqualToPrice1IsNoPriceOfItsOwn) {
  Scenario s;
  s.Keys(kOpen);
  s.Keys("BBIERe2.50e2.50e3e");
  const uint8_t* bier = ArticleBytes(1);
  EXPECT_EQ(bier[art::kValidPrices], 0x05);
  EXPECT_EQ(PriceOf(1, 1), 250);
  EXPECT_EQ(PriceOf(1, 2), 300);
  // Shown again: level 2 has no price of its own; a level-2 price that
  // differs becomes its own, and one equal to price 1 again stops being so.
  ExpectPrompts(s, {
                       {"kk", "BIER", "PREIS 2      ---.--"},
                       {"2.6e", "BIER", "PREIS 3        3.00"},
                       {"k", "BIER", "PREIS 2        2.60"},
                       {"2.5e", "BIER", "PREIS 3        3.00"},
                       {"k", "BIER", "PREIS 2      ---.--"},
                   });
  EXPECT_EQ(bier[art::kValidPrices], 0x05);
}

TEST(ArticleDialogue, APriceOf65500OrMoreIsRefused) {
  Scenario s;
  ProgramArticle(
      1,
      {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}, .combination = "PFAND", .combinationPrice = 50});
  FinishProgramming();
  s.Keys(kOpen);
  ExpectPrompts(s, {
                       {"Be655e", "BIER", "ZAHL ZU GROSS"},
                       {"6", "BIER", "PREIS 1      6"},  // a new price starts
                       {"54.99e", "BIER", "PREIS 2      ---.--"},
                       {"eeeee", "PFAND", "PREIS          0.50"},
                       {"9999e", "PFAND", "ZAHL ZU GROSS"},
                       {"e", "KOMBIBONS DRUCKEN?", "1(JA) ODER 0(NEIN) 1"},
                   });
  EXPECT_EQ(PriceOf(1, 0), 65499);
  EXPECT_EQ(CombinationPriceOf(1), 50);
}

// Sales at a level make a new price of that level a break in the sales
// figures: the register prints a warning when the change begins.
TEST(ArticleDialogue, ChangingASoldPricePrintsTheWarningOncePerChange) {
  Scenario s;
  ProgramArticle(1, {.key = 1, .name = "BIER", .prices = {250, 280, kNoPrice}});
  FinishProgramming();
  s.Keys("BBe");  // two sold at level 1
  s.Keys("bBe");  // one sold at level 2
  s.Keys(kOpen);

  const ScenarioResult firstDigit = s.Keys("Be3");
  std::vector<std::string> expected = SoldWarning();
  ASSERT_GE(firstDigit.printed.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(firstDigit.printed.begin(), firstDigit.printed.begin() + 6), expected);
  EXPECT_EQ(WarningsPrinted(s.Keys(".2")), 0u) << "once per change, not per digit";
  EXPECT_EQ(WarningsPrinted(s.Keys("e3")), 1u) << "level 2 has sales too";
  EXPECT_EQ(WarningsPrinted(s.Keys("e4")), 0u) << "level 3 has none";
  s.Keys("e");

  EXPECT_EQ(*ProgrammingBytes(prog::kPriceChangeWarning), 0x03);
  EXPECT_EQ(ArticleBytes(1)[art::kFlags] & 0xE0, 0x60);
  EXPECT_EQ(PriceOf(1, 0), 320);
  EXPECT_EQ(PriceOf(1, 1), 300);
  EXPECT_EQ(PriceOf(1, 2), 400);

  // A later change after more sales warns again; a price kept with Enter
  // has not changed.
  s.Keys("l");
  s.Keys("BBe");
  s.Keys(kOpen);
  EXPECT_EQ(WarningsPrinted(s.Keys("Bee")), 0u);
  EXPECT_EQ(WarningsPrinted(s.Keys("k5")), 1u);
}

TEST(ArticleDialogue, AnArticleWithoutSalesChangesWithoutWarning) {
  Scenario s;
  ProgramArticle(1, {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
  ProgramArticle(2, {.key = 2, .name = "WEIN", .prices = {400, kNoPrice, kNoPrice}});
  FinishProgramming();
  s.Keys("CCe");  // sales of another article
  s.Keys(kOpen);
  EXPECT_EQ(WarningsPrinted(s.Keys("Be3e3e3e")), 0u);
  EXPECT_EQ(*ProgrammingBytes(prog::kPriceChangeWarning), 0);
}

// ---- print mode -----------------------------------------------------------------------

struct PrintModeCase {
  const char* value;
  unsigned articleBits;      // OHNE BON / SAMMEL after step 11
  unsigned combinationBits;  // after step 15 with the same value
};

TEST(ArticleDialogue, PrintModeValues) {
  const PrintModeCase cases[] = {
      {"0", art::kFlagNoVoucher, art::kFlagNoVoucher},
      {"1", 0, 0},
      {"2", art::kFlagCollective, 0},  // a combination has no collective voucher
      {"7", 0, 0},
  };
  for (const PrintModeCase& c : cases) {
    Scenario s;
    ProgramArticle(1, {.key = 1,
                       .name = "BIER",
                       .prices = {250, kNoPrice, kNoPrice},
                       .mode = PrintMode::Collective,
                       .combination = "PFAND",
                       .combinationPrice = 50,
                       .combinationVoucher = false});
    FinishProgramming();
    s.Keys(kOpen);
    s.Keys(std::string("Beeee") + c.value + "eeee" + c.value + "e");
    const uint8_t* bier = ArticleBytes(1);
    EXPECT_EQ(bier[art::kFlags] & (art::kFlagNoVoucher | art::kFlagCollective), c.articleBits) << c.value;
    EXPECT_EQ(bier[art::kCombinationFlags] & (art::kFlagNoVoucher | art::kFlagCollective), c.combinationBits)
        << c.value;
    EXPECT_EQ(bier[art::kFlags] & art::kFlagKindBits, art::kFlagOrdinary) << "the kind bits stay";
  }
}

// ---- combination items shared by name --------------------------------------------------

TEST(ArticleDialogue, ACombinationNamedLikeAnotherOnesBeginningAdoptsItsPrice) {
  Scenario s;
  ProgramArticle(1, {.key = 1,
                     .name = "WEIN",
                     .prices = {400, kNoPrice, kNoPrice},
                     .combination = "PFANDGLAS",
                     .combinationPrice = 150});
  ProgramArticle(2, {.key = 2, .name = "SAFT", .prices = {200, kNoPrice, kNoPrice}});
  FinishProgramming();
  s.Keys(kOpen);
  const ScenarioResult r = s.Keys("CeeeeeePFANDe");
  EXPECT_EQ(r.line1, Shown("PFAND"));
  EXPECT_EQ(r.line2, Shown("PREIS          1.50"));
  s.Keys("ee");
  EXPECT_EQ(CombinationOf(2), "PFAND");
  EXPECT_EQ(CombinationPriceOf(2), 150);
  EXPECT_EQ(CombinationOf(1), "PFANDGLAS") << "a longer name is another item";
  // A name that no combination begins with starts without a price.
  EXPECT_EQ(s.Keys("DDOSEe2eeeeeDOSENPFANDe").line2, Shown("PREIS        ---.--"));
}

TEST(ArticleDialogue, ACombinationChangedOnOneArticleChangesForAllThatCarryItsName) {
  Scenario s;
  ProgramArticle(
      1,
      {.key = 1, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}, .combination = "PFAND", .combinationPrice = 50});
  ProgramArticle(
      2,
      {.key = 2, .name = "WEIN", .prices = {400, kNoPrice, kNoPrice}, .combination = "PFAND", .combinationPrice = 50});
  ProgramArticle(3, {.key = 3,
                     .name = "SEKT",
                     .prices = {500, kNoPrice, kNoPrice},
                     .combination = "PFANDGLAS",
                     .combinationPrice = 200});
  ProgramArticle(4, {.key = 4, .name = "SAFT", .prices = {200, kNoPrice, kNoPrice}});
  FinishProgramming();
  s.Keys(kOpen);

  // A new combination "PFAND" joins the item at its price.
  s.Keys("EeeeeeePFANDeee");
  EXPECT_EQ(CombinationPriceOf(4), 50);

  // A new price and voucher setting on BIER reach WEIN and SAFT.
  s.Keys("Beeeeeee0.75e0e");
  for (const unsigned a : {1u, 2u, 4u}) {
    EXPECT_EQ(CombinationPriceOf(a), 75) << a;
    EXPECT_EQ(ArticleBytes(a)[art::kCombinationFlags] & art::kFlagNoVoucher, art::kFlagNoVoucher) << a;
  }
  EXPECT_EQ(CombinationPriceOf(3), 200);
  EXPECT_EQ(ArticleBytes(3)[art::kCombinationFlags] & art::kFlagNoVoucher, 0);

  // Renamed on WEIN, the item keeps its sharers under the new name.
  s.Keys("CeeeeeeLEIHGUTe1e1e");
  for (const unsigned a : {1u, 2u, 4u}) {
    EXPECT_EQ(CombinationOf(a), "LEIHGUT") << a;
    EXPECT_EQ(CombinationPriceOf(a), 100) << a;
    EXPECT_EQ(ArticleBytes(a)[art::kCombinationFlags] & art::kFlagNoVoucher, 0) << a;
  }
  EXPECT_EQ(CombinationOf(3), "PFANDGLAS");

  // Deleting the combination on one article leaves the others theirs.
  s.Keys("EeeeeeeDELe");
  EXPECT_EQ(ArticleBytes(4)[art::kHasCombination], 0);
  s.Keys("Beeeeeee2e");
  EXPECT_EQ(CombinationPriceOf(2), 200);
  EXPECT_EQ(CombinationPriceOf(4), 100) << "no longer a sharer";

  s.Keys("l");
  EXPECT_EQ(LoadU16(&gImage.deviceMemory[mem::kCombinationPrices + 6 * 2]), 200);
  EXPECT_EQ(Text(&gImage.deviceMemory[prog::kArticles + prog::kArticleRecordSize * 2 + art::kCombinationName]),
            "LEIHGUT");
}

}  // namespace
}  // namespace ferli::test
