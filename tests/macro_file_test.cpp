// SPDX-License-Identifier: GPL-3.0-or-later
// Macro files: the key encoding of texts, the programming macro written from
// the register's data, the playing of files on the register, and the round
// trip: a register programmed by playing the macro of another one holds the
// same programming data.
#include "macro_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "key_session.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"
#include "scratch_folder.h"
#include "text_format.h"

namespace ferli::test {
namespace {

namespace fs = std::filesystem;

// ---- helpers ---------------------------------------------------------------------------

std::string Slurp(const std::string& path) {
  // Binary mode keeps each CR LF as it stands in the file, which the byte-for-byte comparisons
  // depend on. A file that cannot be opened gives an empty string here, so callers check the write
  // first.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cuts at CR LF pairs and drops them, so "a\r\nb\r\n" gives {"a", "b"}. A lone CR or LF stays
// inside its line and makes the comparison with the expected line fail.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // The position stands at the end of the text only if the last line was ended as well. An
  // unfinished last line is not in the result, so it has to be reported here.
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// Builds the macro from the current register data without collecting notices. The tests address
// its lines by fixed index, so a line added near the front of the macro shifts the indices used
// below.
std::vector<std::string> MacroLines() { return Lines(BuildProgrammingMacro()); }

// The keys a file plays, as one string.
std::string Played(const std::string& path) {
  // The expectation sits in the helper, so a refused file fails the test even where the expected
  // key string is empty.
  std::string keys;
  EXPECT_TRUE(PlayMacroFile(path, [&keys](uint8_t k) { keys += static_cast<char>(k); }));
  return keys;
}

// A macro key as the macro player feeds it: with the macro hold, except
// for the operator keys, which must refresh the display.
void PlayOnRegister(KeySession& session, uint8_t k) {
  // The flag is set again before each such key rather than once for the whole macro. An operator
  // key leaves it as it finds it.
  if (k < key::kFirstOperatorCode || k > key::kLastOperatorCode) gImage.run.macroHold = 1;
  session.Session().FeedKeyCode(k);
}

// Prices of the levels 1 to 3; a level left out holds price 1 and has no
// price of its own.
std::array<int, 3> Prices(int first, int second = kNoPrice, int third = kNoPrice) { return {first, second, third}; }

// Changes the working copy and then saves the area. Without the save the PIN would not count in
// the round trips, because StoredProgramming powers the register up before it reads.
void SetPin(uint16_t pin) {
  WriteTripleU16(gImage.working.pinArea.data(), pin);
  SaveArea(Area::PinArea);
}

// This helper and the next fill the field and save no area themselves. The larger round-trip
// programs therefore call SaveArea(Area::SystemBlock) after setting their texts.
void SetText(uint8_t* field, const char* text) { SetDeviceText(field, prog::kTextSize, text); }
// A price-level text is 14 bytes wide, shorter than the other texts. StoredProgramming reads it
// back with the same width.
void SetLevelText(unsigned level, const char* text) { SetDeviceText(PriceLevelText(level), 14, text); }

// The rate counts ten-thousandths, so 10500 stands for 1.0500. Both names belong to the rate: at
// 10000 the macro types the base name for the second currency too.
void SetCurrencies(const char* base, const char* second, uint32_t rate) {
  SetDeviceText(CurrencyName(0), prog::kCurrencyNameSize, base);
  SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, second);
  SetExchangeRate(rate);
  SaveArea(Area::ExchangeRate);
}

// ---- key codes and text encoding ---------------------------------------------------------

TEST(MacroChars, OnlyRegisterKeysAndTheCommentMarkCount) {
  // Collects the characters that IsMacroChar returns unchanged, in ascending code order. The loop
  // starts at 1 because 0 is the answer for "no key" and could not be told apart from a key with
  // code 0.
  std::string counted;
  for (unsigned c = 1; c < 256; ++c) {
    const uint8_t k = IsMacroChar(static_cast<uint8_t>(c));
    if (k == c) {
      counted += static_cast<char>(c);
    } else {
      EXPECT_EQ(k, 0) << c;
    }
  }
  // Lower-case letters end at "x": "y" and "z" are no keys. "$", the blank and the line ends are
  // missing too, so the player can skip them between keys.
  EXPECT_EQ(counted,
            "#./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^"
            "abcdefghijklmnopqrstuvwx");
}

// A text, the keys it must turn into, and the characters that must be reported as not typeable.
// The last field stays empty where the whole text can be typed.
struct EncodeCase {
  const char* text;  // register character set
  const char* keys;
  const char* leftOut = "";
};

// "Y" acts as a shift key: followed by a letter it types a special character, so "&", the ninth in
// the list, becomes "YI". A real "Y" therefore needs two keys, "YX", and a blank is typed as "^".
// Characters left out do not disturb their neighbours: "IN $ UND" keeps both blanks and becomes
// "IN^^UND".
TEST(EncodeMacroText, TypesEachCharacterOnItsKey) {
  const EncodeCase cases[] = {
      {"", ""},
      {"COLA", "COLA"},
      {"FEST & SPIEL", "FEST^YI^SPIEL"},
      {"  ", "^^"},
      {"\xE1\xEF\xF5", "[\\]"},  // Ä Ö Ü
      {"GRO\xE2", "GROYS"},      // ß
      {"?!:=<>()&%#+-*/@", "YAYBYCYDYEYFYGYHYIYJYKYLYMYNYOYP"},
      {"Y", "YX"},
      {"BABY", "BABYX"},
      {"0.5L", "0.5L"},
      // What no key types is left out: "$" would end the transfer, a
      // lower-case letter is a function key ("e" Enter, "l" Reset), and
      // "[" or "^" would type Ä or a blank.
      {"PREIS IN $ UND #1", "PREIS^IN^^UND^YK1", "$"},
      {"Z[x$,", "Z", "[x$,"},
      {"cola el", "^", "colael"},
      {"A\"';_`{|}~^\\]B", "AB", "\"';_`{|}~^\\]"},
      {"\x01\x7F\x80\xE0\xFF"
       "9",
       "9", "\x01\x7F\x80\xE0\xFF"},
  };
  for (const EncodeCase& c : cases) {
    // A fresh string for each case, so that characters reported for one text cannot show up in the
    // result of the next.
    std::string leftOut;
    EXPECT_EQ(EncodeMacroText(c.text, &leftOut), c.keys) << c.text;
    EXPECT_EQ(leftOut, c.leftOut) << c.text;
  }
}

TEST(EncodeMacroText, StopsAtTheEndOfTheFieldOrItsNul) {
  const uint8_t field[4] = {'A', 'B', 'C', 'D'};  // no NUL inside the field
  // The view covers three of the four bytes. A "D" in the result would mean that the encoder
  // looked for a NUL beyond the end it was given.
  EXPECT_EQ(EncodeMacroText(std::string_view(reinterpret_cast<const char*>(field), 3)), "ABC");
  // The length is given explicitly. Built from the literal alone, the view would already end at
  // the NUL and the encoder's own stop would not be tested.
  EXPECT_EQ(EncodeMacroText(std::string_view("AB\0CD", 5)), "AB");
  // The longest text doubles: every character takes the shift key.
  EXPECT_EQ(EncodeMacroText(std::string(27, '?')).size(), 54u);
}

// Only the last extension of the last path component is replaced: "fest.neu.fer" loses ".neu.fer"
// down to "fest", while the dot in "dir.v2/fest" belongs to the folder and stays. A bare trailing
// dot is replaced as well.
TEST(MacroPathFor, NamesTheMacroAfterTheFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"dir.v2/fest.neu.fer", "dir.v2/fest.tst"},
      {"fest.fer", "fest.tst"},
      {"/a.b/c.d/kasse.fer", "/a.b/c.d/kasse.tst"},
      // never the programming-data file itself
      {"dir.v2/fest", "dir.v2/fest.tst"},
      {"fest", "fest.tst"},
      {"fest.", "fest.tst"},
      {"fest.tst", "fest.tst"},
  };
  for (const auto& [path, macro] : cases) EXPECT_EQ(MacroPathFor(path), macro) << path;
}

// ---- the programming macro -----------------------------------------------------------------

class MacroBuildTest : public testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so each one programs a register set up
  // anew by this member and sees nothing of the test before.
  Scenario scenario_;
};

// Articles appear in key order, not in index order, and the key is typed as 'A' plus its number:
// key 29 gives "^". For WEIN the answers are name, 4.00, 4.50, Enter alone for the missing third
// price, print mode 2, counter 1 and Enter alone for no combination. COLA's second and third
// prices equal the first, so they are Enter alone as well.
TEST_F(MacroBuildTest, ArticleLineGivesPricesPrintModeCounterAndCombination) {
  ProgramArticle(3, {.key = 3, .name = "COLA", .prices = Prices(250, 250, 250), .counter = 3});
  ProgramArticle(0, {.key = 0, .name = "WEIN", .prices = Prices(400, 450, kNoPrice), .mode = PrintMode::Collective});
  ProgramArticle(7, {.key = 29,
                     .name = "BIER",
                     .prices = Prices(300, kNoPrice, 65535),
                     .counter = 30,
                     .mode = PrintMode::NoVoucher,
                     .combination = "PFAND",
                     .combinationPrice = 25,
                     .combinationVoucher = false});
  ProgramArticle(8,
                 {.key = 9, .name = "WASSER", .prices = Prices(150), .combination = "BECHER", .combinationPrice = 100});
  FinishProgramming();
  const std::vector<std::string> lines = MacroLines();
  // Fourteen is the index of the line that opens function 102, so the articles start at 15, one
  // line each for the keys in use.
  const std::vector<std::string> articles(lines.begin() + 15, lines.begin() + 19);
  EXPECT_EQ(articles, (std::vector<std::string>{
                          "A WEINe4.00e4.50ee2e1ee", "D COLAe2.50eee1e3ee", "J WASSERe1.50eee1e1eBECHERe1.00e1e",
                          "^ BIERe3.00eee0e30ePFANDe0.25e0e",  // 65535: no price, Enter alone
                      }));
  // The Reset key directly behind the last article leaves the article dialogue. Keys without an
  // article take no line.
  EXPECT_EQ(lines[19], "l");
}

TEST_F(MacroBuildTest, EmptyLinesAreDeletedAndTextsEncoded) {
  SetText(HeadingLine(0), "FEST & SPIEL");
  SetText(LandlordText(0), "MAIER");
  SetText(LandlordText(2), "TEL. 12/34");
  const std::vector<std::string> lines = MacroLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 8),
            (std::vector<std::string>{"MAIERe", "DELe", "TEL.^12YO34e"}));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.begin() + 14),
            (std::vector<std::string>{"FEST^YI^SPIELe", "DELe", "DELe"}));
}

// Answers a dialogue would refuse, or that would end the transfer, make every
// later answer land on the wrong prompt: they are left out, each named.
TEST_F(MacroBuildTest, WhatTheDialoguesWouldNotTakeIsLeftOutWithANotice) {
  // One character that cannot be typed costs only itself; the rest of the text is kept.
  SetText(LandlordText(0), "PREIS IN $ UND #1");
  ProgramArticle(0, {.key = 0, .name = "COLA", .prices = Prices(250)});
  // Nothing is left of this name once "$" is dropped, so the whole article goes, with one notice
  // for the character and one for the article. The next article goes because its name is the very
  // word that deletes an entry.
  ProgramArticle(1, {.key = 1, .name = "$$", .prices = Prices(100)});
  ProgramArticle(2, {.key = 2, .name = "DEL", .prices = Prices(100)});
  // 65535 as price 1 costs the article, while as price 2 or 3 it just means no price and gives no
  // notice. TEE shows the difference: 65500 at level 2 is reported and answered with Enter alone,
  // 65535 at level 3 is silent, and counter 31 falls back to 1.
  ProgramArticle(3, {.key = 3, .name = "ALT", .prices = Prices(65535)});
  ProgramArticle(4, {.key = 4, .name = "TEE", .prices = Prices(100, 65500, 65535), .counter = 31});
  // The two blanks are no usable combination name, so SAFT is typed as if it had no combination.
  // Its own name, price and counter are not affected.
  ProgramArticle(5, {.key = 5, .name = "SAFT", .prices = Prices(100), .combination = "  ", .combinationPrice = 5});
  ProgramArticle(6,
                 {.key = 6, .name = "WEIN", .prices = Prices(400), .combination = "GLAS", .combinationPrice = 65535});
  ProgramArticle(
      7, {.key = 7, .name = "SEKT", .prices = Prices(500), .combination = "FLASCHE", .combinationPrice = 65520});
  // An operator without a usable name is kept, since the register supplies one. The next two are
  // dropped whole, because price level 3 lies outside 0 to 2 and mode 0 is not accepted.
  ProgramOperator(0, {.keyNumber = 5, .name = "$", .priceLevel = 2, .mode = 2, .privilege = 1});
  ProgramOperator(1, {.keyNumber = 6, .name = "EVA", .priceLevel = 3});
  ProgramOperator(2, {.keyNumber = 7, .name = "MAX", .mode = 0});
  SetLevelText(1, "   ");
  // The PIN is refused, so the register still has its default one afterwards. The lines that
  // follow must open their functions with that default, or none of them would be entered.
  SetPin(0);
  FinishProgramming();
  std::vector<std::string> notices;
  const std::vector<std::string> lines = Lines(BuildProgrammingMacro(&notices));
  EXPECT_EQ(lines[5], "PREIS^IN^^UND^YK1e");
  EXPECT_EQ(lines[8], "l106e58293e58293e58293e") << "the register keeps its default PIN";
  EXPECT_EQ(lines[14], "l102e58293e");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.begin() + 20), (std::vector<std::string>{
                                                                                  "A COLAe2.50eee1e1ee",
                                                                                  "E TEEe1.00eee1eee",
                                                                                  "F SAFTe1.00eee1e1ee",
                                                                                  "G WEINe4.00eee1e1eGLASee1e",
                                                                                  "H SEKTe5.00eee1e1eFLASCHEee1e",
                                                                              }));
  EXPECT_EQ(lines[20], "l");
  // Key number 5, Enter alone for the name, then price level 2 typed as 3 because the register
  // counts levels from 1, then mode 2 and privilege 1.
  EXPECT_EQ(lines[23], "5ee3e2e1e");
  EXPECT_EQ(lines[24], "l");
  EXPECT_EQ(lines[28], "e") << "blanks alone are no price-level text";
  // The order of the notices is part of the check, with the PIN first. They count from 1: the
  // article on key 1 is reported as "Taste 2", landlord text 0 as "Vermietertext 1".
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "Geheimzahl: 00000 nicht eingebbar, die Kasse beh\xE4lt 58293",
                         "Vermietertext 1: Zeichen \"$\" ausgelassen, die Kasse kann es nicht eingeben",
                         "Artikel auf Taste 2: Zeichen \"$\" ausgelassen, die Kasse kann es nicht eingeben",
                         "Artikel auf Taste 2: kein eingebbarer Name, Artikel ausgelassen",
                         "Artikel auf Taste 3: kein eingebbarer Name, Artikel ausgelassen",
                         "Artikel auf Taste 4: Preis 1 655.35 nicht eingebbar, Artikel ausgelassen",
                         "Artikel auf Taste 5: Preis 2 655.00 nicht eingebbar, bleibt ohne Preis",
                         "Artikel auf Taste 5: Theke 31 nicht eingebbar, bleibt Theke 1",
                         "Kombiartikel auf Taste 6: kein eingebbarer Name, Kombiartikel ausgelassen",
                         "Kombiartikel auf Taste 8: Preis 655.20 nicht eingebbar, bleibt ohne Preis",
                         "Bediener 5: Zeichen \"$\" ausgelassen, die Kasse kann es nicht eingeben",
                         "Bediener 5: kein eingebbarer Name, er hei\xDFt BED 5",
                         "Bediener 6: Preisstufe, Betriebsmodus oder Recht nicht eingebbar, Bediener ausgelassen",
                         "Bediener 7: Preisstufe, Betriebsmodus oder Recht nicht eingebbar, Bediener ausgelassen",
                         "Preisstufentext 2: nicht eingebbar, bleibt wie er ist",
                     }));
  const std::string macro = BuildProgrammingMacro();
  // The macro ends in "$" and CR LF, three characters. If the first "$" is found there, no earlier
  // one can end the transfer too soon.
  EXPECT_EQ(macro.find('$'), macro.size() - 3) << "the end mark is the only \"$\"";
}

// Two names and a rate in ten-thousandths, with the complete macro line they must give.
struct CurrencyCase {
  const char* base;
  const char* second;
  uint32_t rate;
  const char* line;
};

// The rate is split at four decimals, so 3905000 becomes 390.5000 and 7 becomes 0.0007. In the
// last case "CH Y" is cut to "CH " before encoding, giving "CH^", and "$" leaves an empty answer.
TEST_F(MacroBuildTest, CurrencyLineGivesTheRateWithFourDecimals) {
  const CurrencyCase cases[] = {
      {"EUR", "CHF", 10500, "l100e58293eEUReCHFe1.0500e"},
      {"EUR", "CHF", 10000, "l100e58293eEUReEURe"},  // 1:1: the second name is the base name
      {"EUR", "DKK", 74603, "l100e58293eEUReDKKe7.4603e"},
      {"EUR", "HUF", 3905000, "l100e58293eEUReHUFe390.5000e"},
      // three characters of each name, typed as the text entry types them
      {"CH Y", "$", 7, "l100e58293eCH^ee0.0007e"},
  };
  for (const CurrencyCase& c : cases) {
    SetCurrencies(c.base, c.second, c.rate);
    // Each case overwrites names and rate of the one before, so a single register serves them all.
    // Index 9 is the line of function 100.
    EXPECT_EQ(MacroLines()[9], c.line) << c.rate;
  }
}

TEST_F(MacroBuildTest, CodesArePinsOfFiveDigits) {
  AccessCodes& codes = ConfiguredAccessCodes();
  // The access codes are shared by the whole test program. They are put back right after the macro
  // is built, before any expectation, so later tests see the usual codes.
  const AccessCodes saved = codes;
  codes.serviceCode = 11111;
  // 123456 - 65536 = 57920, which is what the lines for functions 146 and 140 must contain.
  codes.landlordCode = 123456;  // typed as the code it stands for: 123456 % 65536
  codes.defaultPin = 2222;
  SetPin(777);
  const std::vector<std::string> lines = MacroLines();
  codes = saved;
  EXPECT_EQ(lines[1], "lg145e11111eeeee0.00ee0.00ee0.00el");
  EXPECT_EQ(lines[2], "l146e57920e");
  EXPECT_EQ(lines[4], "l140e57920e");
  // The old PIN comes first and the new one twice. Both are padded to five digits, 2222 to 02222
  // and 777 to 00777.
  EXPECT_EQ(lines[8], "l106e02222e00777e00777e");
  // From here on the new PIN opens the functions, because the line for function 106 has already
  // changed it when this one is played.
  EXPECT_EQ(lines[10], "l101e00777e");
}

// The whole file of a small register.
TEST_F(MacroBuildTest, WholeFile) {
  // The expected text fixes the order of the functions as well as their answers. The PIN line
  // comes before the functions 100 to 108 that are opened with the new PIN; moved behind them, it
  // would leave these functions locked.
  ProgramArticle(3, {.key = 3, .name = "COLA", .prices = Prices(250), .counter = 3});
  // Price level 0 is typed as 1 and level 2 as 3, while mode and privilege are typed as stored.
  // The unused slot between the two operators leaves no line.
  ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 1});
  ProgramOperator(2, {.keyNumber = 12, .name = "BEN", .priceLevel = 2, .mode = 2, .privilege = 0});
  SetText(HeadingLine(0), "FEST & SPIEL");
  SetText(LandlordText(1), "MAIER");
  SetText(TaxNumberText(), "ST 12/345");
  // The commission counts hundredths, so 1250 is typed as 12.50.
  SetCommission(1250);
  SetPin(24680);
  // The four settings are typed on one line in the order automatic list, free receipts, sum,
  // turbo: "1e0e1e0el". The last two are not set here and appear with the values the scenario
  // gives them.
  SetAutoPrintListSetting(true);
  SetFreeReceiptsSetting(false);
  FinishProgramming();
  EXPECT_EQ(BuildProgrammingMacro(),
            "!\"l\r\n"
            "lg145e80357eeeee0.00ee0.00ee0.00el\r\n"
            "l146e69305e\r\n"
            "lg145e80357eeeee0.01ee0.01ee0.01el\r\n"
            "l140e69305e\r\n"
            "DELe\r\n"
            "MAIERe\r\n"
            "DELe\r\n"
            "l106e58293e24680e24680e\r\n"
            "l100e24680eEUReEURe\r\n"
            "l101e24680e\r\n"
            "FEST^YI^SPIELe\r\n"
            "DELe\r\n"
            "DELe\r\n"
            "l102e24680e\r\n"
            "D COLAe2.50eee1e3ee\r\n"
            "l\r\n"
            "l103e24680e0.00e\r\n"
            "l104e24680e\r\n"
            "1eANNAe1e1e1e\r\n"
            "12eBENe3e2e0e\r\n"
            "l\r\n"
            "l105e24680e12.50e\r\n"
            "l107e24680e\r\n"
            "PREISSTUFE^1e\r\n"
            "PREISSTUFE^2e\r\n"
            "PREISSTUFE^3e\r\n"
            "h\r\n"
            "l108e24680e\r\n"
            "1e0e1e0el\r\n"
            "l124e\r\n"
            "l\r\n"
            "l126e24680e\r\n"
            "ST^12YO345e\r\n"
            "$\r\n");
}

TEST_F(MacroBuildTest, BuildingLeavesTheOperatorSlotAsItWas) {
  ProgramOperator(4, {.keyNumber = 5, .name = "EVA"});
  FinishProgramming();
  // The slot is filled with a known operator first, so that the building of the macro, which goes
  // through the operators, can be seen to leave that record in place.
  LoadArea(Area::OperatorRecord, 4);
  const auto before = gImage.working.slots[0].record;
  (void)BuildProgrammingMacro();
  EXPECT_EQ(gImage.working.slots[0].record, before);
}

TEST_F(MacroBuildTest, WritesTheFileAndReportsAFailedWrite) {
  ScratchFolder folder;
  SetText(HeadingLine(0), "FEST");
  const std::string path = folder.Path("fest.tst");
  // The file exists already with other content, so the comparison also shows that it is replaced
  // and not appended to.
  folder.Write("fest.tst", "an older, longer macro file than the new one will be ...");
  ASSERT_TRUE(WriteProgrammingMacro(path));
  EXPECT_EQ(Slurp(path), BuildProgrammingMacro());
  // A folder that does not exist makes the write fail, and the next check makes sure that the
  // attempt does not create it.
  EXPECT_FALSE(WriteProgrammingMacro(folder.Path("missing/fest.tst")));
  EXPECT_FALSE(fs::exists(folder.Path("missing")));
}

// ---- playing files ---------------------------------------------------------------------------

TEST(PlayMacroFile, PlaysOnlyKeysOutsideComments) {
  // Digits and letters between two "#" are no keys, and a comment that is never closed swallows
  // the rest of the file across line ends. "$" is skipped like a line end and does not stop the
  // player: "C$D" plays both letters.
  ScratchFolder folder;
  const std::pair<const char*, const char*> cases[] = {
      {"#ARTIKEL 102#l", "l"},
      {"l102e#PIN#58293e\r\n", "l102e58293e"},
      {"!\"l\r\n$", "l"},         // line 1 of a programming macro, the end mark
      {"A\rB\nC$D\r\n", "ABCD"},  // line ends and "$" are no keys
      {"a z y Y x{|}~_`", "aYx"},
      {"#open comment to the end\r\nlll", ""},
      {"##l", "l"},
  };
  for (const auto& [bytes, keys] : cases) EXPECT_EQ(Played(folder.Write("m.tst", bytes)), keys) << bytes;
}

TEST(PlayMacroFile, MissingFilePlaysNothing) {
  bool called = false;
  // A failed open must be reported before the callback runs, since a key once fed to a register
  // cannot be taken back.
  EXPECT_FALSE(PlayMacroFile("/nonexistent/folder/m.tst", [&called](uint8_t) { called = true; }));
  EXPECT_FALSE(called);
}

TEST(PlayMacroFile, LargeFileIsReadPieceByPiece) {
  // A comment that spans many reads, then keys behind it.
  ScratchFolder folder;
  // The filler "A" is itself a key. If the player forgot between two reads that it is inside a
  // comment, the key count would jump far above the expected one.
  std::string bytes = "l#";
  bytes += std::string(40000, 'A');
  bytes += "#";
  for (int i = 0; i < 5000; ++i) bytes += "e\r\n";
  // The file has 2 + 40000 + 1 + 15000 = 55003 bytes. It has to stay within the limit, or the
  // player would refuse it for its length and the reading would not be tested.
  ASSERT_LE(bytes.size(), kMacroFileLimit);
  std::size_t keys = 0;
  std::size_t enters = 0;
  ASSERT_TRUE(PlayMacroFile(folder.Write("big.tst", bytes), [&](uint8_t k) {
    ++keys;
    if (k == 'e') ++enters;
  }));
  // One "l" before the comment and 5000 Enter keys behind it; the CR LF after each Enter adds
  // none.
  EXPECT_EQ(keys, 5001u);
  EXPECT_EQ(enters, 5000u);
}

// ---- files to be sent as they are ------------------------------------------------------------

struct MacroCheckCase {
  // The content is a std::string because one case contains a NUL. Offset and byte name the first
  // byte that is no text; they stay 0 for the other problems.
  const char* name;
  std::string bytes;  // none for a folder
  MacroFileProblem problem;
  uint64_t offset = 0;
  uint8_t byte = 0;
};

TEST(CheckMacroFile, OnlyTextThatIsNoProgrammingDataOrReadoutIsAMacro) {
  ScratchFolder folder;
  std::string programmingData;
  {
    // The scenario lives only in this block. The file's bytes are taken from it for the case where
    // programming data hide behind the name of a macro.
    Scenario scenario;
    ProgramArticle(0, {.key = 0, .name = "COLA", .prices = Prices(250)});
    FinishProgramming();
    ASSERT_EQ(WriteProgrammingFile(folder.Path("kasse.fer")), 0);
    programmingData = folder.Read("kasse.fer");
  }
  // Its first control byte: data are no text.
  const auto control = std::find_if(programmingData.begin(), programmingData.end(), [](char c) {
    // Plain char may be signed, and a byte such as 0xE1 would then be negative and count as less
    // than 0x20. The cast keeps the register's umlauts out of the control range.
    const auto b = static_cast<uint8_t>(c);
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
  });
  // Needed before the position is used: without a control byte the offset would be the file's size
  // and the index into the data below would be out of use.
  ASSERT_NE(control, programmingData.end());
  const auto controlAt = static_cast<uint64_t>(control - programmingData.begin());
  // For ".fer" and ".GOBD" the name decides, in either case, although the content "l$" would pass
  // as a macro. For the others the bytes decide: tab, CR, LF and bytes from 0x80 up are text, even
  // the 0xFC inside a comment. "l102e58293e" has 11 characters, so the escape byte behind it is
  // reported at offset 11.
  const MacroCheckCase cases[] = {
      {"fest.tst",
       "l102e58293e#PREIS f\xFC"
       "r ALLE\t#\r\nA COLAe2.50eee1e1ee\r\n$\r\n",
       MacroFileProblem::kNone},
      {"leer.tst", "", MacroFileProblem::kNone},
      {"kopie.fer", "l$", MacroFileProblem::kProgrammingData},  // by its name, whatever it holds
      {"KOPIE.FER", "l$", MacroFileProblem::kProgrammingData},
      {"fest_20240303.GOBD", "l$", MacroFileProblem::kReadout},
      {"kasse.tst", programmingData, MacroFileProblem::kNotKeys, controlAt,
       static_cast<uint8_t>(programmingData[controlAt])},
      {"nul.tst", std::string("l102e\0", 6), MacroFileProblem::kNotKeys, 5, 0},
      {"escape.tst", "l102e58293e\x1B", MacroFileProblem::kNotKeys, 11, 0x1B},
      {"delete.tst", "l\x7F", MacroFileProblem::kNotKeys, 1, 0x7F},
  };
  for (const MacroCheckCase& c : cases) {
    const MacroFileCheck check = CheckMacroFile(folder.Write(c.name, c.bytes));
    EXPECT_EQ(check.problem, c.problem) << c.name;
    EXPECT_EQ(check.offset, c.offset) << c.name;
    EXPECT_EQ(check.byte, c.byte) << c.name;
  }
  // A byte far into the file, behind many reads.
  const std::string late = std::string(60000, 'e') + '\x02';
  // The offset counts from the start of the file, not from the start of the piece being read.
  EXPECT_EQ(CheckMacroFile(folder.Write("spaet.tst", late)).offset, 60000u);
  // No macro is longer than the limit; a source without end ends there.
  EXPECT_EQ(CheckMacroFile(folder.Write("voll.tst", std::string(kMacroFileLimit, 'e'))).problem,
            MacroFileProblem::kNone);
  EXPECT_EQ(CheckMacroFile(folder.Write("lang.tst", std::string(kMacroFileLimit + 1, 'e'))).problem,
            MacroFileProblem::kTooLong);
  bool played = false;
  // The content consists of valid keys throughout, so only the length stops it. It has to be
  // refused before the first key, or the register would be left in the middle of a dialogue.
  EXPECT_FALSE(PlayMacroFile(folder.Path("lang.tst"), [&played](uint8_t) { played = true; }));
  EXPECT_FALSE(played);
  // The name of the file counts, not the folder's.
  fs::create_directory(folder.Path("alt.fer"));
  EXPECT_EQ(CheckMacroFile(folder.Write("alt.fer/m.tst", "l$")).problem, MacroFileProblem::kNone);
  // The name is judged before the kind of file: this is a folder, yet it is reported as
  // programming data. A folder with a harmless name, further down, is reported as not regular.
  EXPECT_EQ(CheckMacroFile(folder.Path("alt.fer")).problem, MacroFileProblem::kProgrammingData);
  EXPECT_EQ(CheckMacroFile(folder.Path("missing.tst")).problem, MacroFileProblem::kUnreadable);
  fs::create_directory(folder.Path("ordner.tst"));
  EXPECT_EQ(CheckMacroFile(folder.Path("ordner.tst")).problem, MacroFileProblem::kNotRegular);
  // A pipe or a device is no file: refused at once, neither waited on nor
  // read for ever, and never played.
  ASSERT_EQ(::mkfifo(folder.Path("pipe.tst").c_str(), 0600), 0);
  // The check has to look at what the link points to, since its name passes. Reading /dev/zero
  // never comes to an end, and opening a pipe for reading normally waits until someone writes to
  // it.
  fs::create_symlink("/dev/zero", folder.Path("null.tst"));
  for (const char* name : {"pipe.tst", "null.tst"}) {
    EXPECT_EQ(CheckMacroFile(folder.Path(name)).problem, MacroFileProblem::kNotRegular) << name;
    EXPECT_FALSE(PlayMacroFile(folder.Path(name), [&played](uint8_t) { played = true; })) << name;
  }
  EXPECT_FALSE(played);
}

// ---- the round trip --------------------------------------------------------------------------

// The programming data of the register as named fields, read from
// DeviceMemory after a power-up, so that only what was stored counts.
// Articles are named by their key: the article index on a key is not part
// of the programming a user sees.
std::map<std::string, std::string> StoredProgramming() {
  PowerUp();
  // Sorted by field name, so two registers compare equal whatever the order their data were stored
  // in, and a lost or added entry shows up as a missing or extra name.
  std::map<std::string, std::string> data;
  auto text = [](const uint8_t* field, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(field), DeviceTextLength(field, size));
  };
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    const unsigned a = ArticleOnKey(k);
    // A value beyond the last article marks a key without one. Such a key gets no entry at all.
    if (a >= prog::kArticleCount) continue;
    const uint8_t* article = ArticleBytes(a);
    std::string fields = text(article + art::kName, prog::kTextSize);
    fields +=
        FormatText(" prices %u/%u/%u valid %u counter %u flags %02x active %u", LoadU16(PriceBytes(a, 0)),
                   LoadU16(PriceBytes(a, 1)), LoadU16(PriceBytes(a, 2)), unsigned{article[art::kValidPrices]},
                   unsigned{article[art::kCounter]}, unsigned{article[art::kFlags]}, unsigned{article[art::kActive]});
    // Name, price and flags of a combination count only while the article has one; otherwise bytes
    // left in these fields would make equal programming look different.
    if (article[art::kHasCombination] == 1) {
      fields += " combination " + text(article + art::kCombinationName, prog::kTextSize);
      fields +=
          FormatText(" %u flags %02x", LoadU16(CombinationPriceBytes(a)), unsigned{article[art::kCombinationFlags]});
    }
    data[FormatText("key %c", static_cast<char>('A' + k))] = fields;
  }
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const uint8_t* record = OperatorRecordOf(o);
    // Operators are named by their key number, not by their slot, so the slot an operator lands in
    // when the macro is played does not matter.
    if (record[op::kKeyNumber] == op::kNoKey) continue;
    data[FormatText("operator with key %u", unsigned{record[op::kKeyNumber]})] =
        text(record + op::kName, op::kNameSize) +
        FormatText(" level %u mode %u privilege %u", unsigned{record[op::kDefaultPriceLevel]},
                   unsigned{record[op::kOperatingMode]}, unsigned{record[op::kPrivilege]});
  }
  for (unsigned k = 0; k < 3; ++k) {
    data[FormatText("heading %u", k)] = text(HeadingLine(k), prog::kTextSize);
    data[FormatText("landlord text %u", k)] = text(LandlordText(k), prog::kTextSize);
    data[FormatText("price-level text %u", k)] = text(PriceLevelText(k), 14);
  }
  data["currencies"] =
      text(CurrencyName(0), 4) + "/" + text(CurrencyName(1), 4) + FormatText(" rate %u", GetExchangeRate());
  data["commission"] = FormatText("%u", unsigned{GetCommission()});
  data["PIN"] = FormatText("%u", unsigned{GetPin()});
  data["settings"] = FormatText("auto list %d free %d sum %d turbo %d", AutoPrintListSetting(), FreeReceiptsSetting(),
                                ShowSumSetting(), TurboModeSetting());
  data["data present"] = FormatText("%d", IsDataPresent());
  data["tax number"] = text(TaxNumberText(), prog::kTextSize);
  return data;
}

// Programs one register, writes its macro, plays it on a cleared register
// and returns the programming data of both.
struct RoundTrip {
  // The data of the source register and of the one the macro was played on, followed by the macro
  // text, which the tests print when the two differ.
  std::map<std::string, std::string> programmed;
  std::map<std::string, std::string> played;
  std::string macro;
};

template <typename Program>
RoundTrip PlayedOnClearedRegister(Program program) {
  // The folder is declared outside the inner block because the macro written by the first register
  // must still exist when the second one plays it.
  ScratchFolder folder;
  RoundTrip trip;
  std::string path;
  {
    // The source scenario must end before the image is cleared and the target scenario starts, as
    // both work on the same global image.
    Scenario source;
    program();
    FinishProgramming();
    path = folder.Path("kasse.tst");
    EXPECT_TRUE(WriteProgrammingMacro(path));
    trip.macro = Slurp(path);
    // Read last, because StoredProgramming powers the register up. The macro is already written by
    // then, from the register as it was programmed.
    trip.programmed = StoredProgramming();
  }
  // Wipes what the source register left in the global image. Otherwise fields the macro fails to
  // set could still hold the right values and the comparison would pass for nothing.
  gImage = RegisterImage{};
  Scenario target;
  EXPECT_TRUE(PlayMacroFile(path, [&target](uint8_t k) { PlayOnRegister(target.Session(), k); }));
  trip.played = StoredProgramming();
  return trip;
}

// An everyday register with gaps: free keys, an empty heading and landlord line, and article
// indices that differ from their keys, such as article 11 on key 0. The third price of article 4
// has none before it, so an Enter missing from the macro would move 0.99 to the second level.
void ProgramFestival() {
  ProgramArticle(3, {.key = 3, .name = "COLA", .prices = Prices(250), .counter = 3});
  ProgramArticle(
      11,
      {.key = 0, .name = "WEIN & SEKT", .prices = Prices(400, 450, 500), .counter = 2, .mode = PrintMode::Collective});
  ProgramArticle(4, {.key = 24,
                     .name = "BABY-SAFT 0.2 (BIO)",
                     .prices = Prices(120, kNoPrice, 99),
                     .counter = 30,
                     .mode = PrintMode::NoVoucher});
  // The literals are split because a hex escape takes all hex digits that follow: "\xE2AFT" would
  // read the "AF" as part of the number. Price 65499 is the highest one the macro types.
  ProgramArticle(5, {.key = 26,
                     .name = "\xE1PFEL\xE2"
                             "AFT \xEFL \xF5"
                             "BER",
                     .prices = Prices(65499),
                     .combination = "PFAND",
                     .combinationPrice = 25,
                     .combinationVoucher = false});
  ProgramArticle(29, {.key = 29,
                      .name = "BIER",
                      .prices = Prices(300, 280),
                      .combination = "PFAND",
                      .combinationPrice = 25,
                      .combinationVoucher = false});
  // Price 0 is a real price and must be typed as such, unlike a level left out.
  ProgramArticle(0, {.key = 12,
                     .name = "PFAND ZUR\xF5"
                             "CK",
                     .prices = Prices(0),
                     .mode = PrintMode::NoVoucher});
  // The second price is the same as the first, the third is not. This is the one article whose
  // stored data change on the way, see the test below.
  ProgramArticle(1, {.key = 1, .name = "SEKT", .prices = Prices(500, 500, 600)});
  ProgramArticle(6,
                 {.key = 13, .name = "KUCHEN", .prices = Prices(180), .combination = "TELLER", .combinationPrice = 0});
  ProgramOperator(0, {.keyNumber = 3, .name = "ANNA", .priceLevel = 0, .mode = 1, .privilege = 1});
  ProgramOperator(1, {.keyNumber = 31, .name = "BEN?!", .priceLevel = 2, .mode = 2, .privilege = 0});
  ProgramOperator(2, {.keyNumber = 12, .name = "CHEF YVES", .priceLevel = 1, .mode = 1, .privilege = 1});
  SetText(HeadingLine(0), "FEST & SPIEL 2026");
  SetText(HeadingLine(2), "AM SEE: <DATUM>");
  SetText(LandlordText(0), "VERMIETUNG M\xE1YER");
  SetText(LandlordText(2), "TEL. 0123/45-67 @ #1");
  SetLevelText(0, "NORMAL");
  SetLevelText(1, "HAPPY HOUR %");
  SetLevelText(2, "PERSONAL");
  SetCurrencies("EUR", "CHF", 10500);
  SetCommission(1275);
  SetAutoPrintListSetting(true);
  SetFreeReceiptsSetting(false);
  SetShowSumSetting(false);
  SetTurboModeSetting(true);
  // Stores the texts and settings made above, since the comparison reads only stored data. The
  // currencies and the PIN are saved by their own helpers.
  SaveArea(Area::SystemBlock);
  SetPin(24680);
}

TEST(MacroRoundTrip, ProgrammingDataSurvivesPlayingTheMacro) {
  const RoundTrip trip = PlayedOnClearedRegister(ProgramFestival);
  std::map<std::string, std::string> expected = trip.programmed;
  // The register has no function that stores a tax number: the macro types
  // it for a real register, the simulated one drops it.
  expected["tax number"] = "";
  // A level whose price equals price 1 is typed as "Enter" alone, and the
  // register counts such a level as having no price of its own.
  std::string& sekt = expected["key B"];
  sekt.replace(sekt.find("valid 7"), 7, "valid 5");
  EXPECT_EQ(trip.played, expected) << trip.macro;
}

// Every field at the ends of what the register holds, and price levels
// without a price (65535, as older files and readouts carry them): the
// answers stay on their prompts, so no article, price or setting is lost.
void ProgramExtremes() {
  constexpr unsigned kPrice1[] = {0, 1, 65499};
  constexpr PrintMode kModes[] = {PrintMode::NoVoucher, PrintMode::Single, PrintMode::Collective};
  for (unsigned k = 0; k < prog::kKeyCount; ++k) {
    // Articles are assigned from the last index downwards while the keys go upwards, so a macro
    // that mixed up index and key would not pass.
    const unsigned a = prog::kArticleCount - 1 - k;
    const int first = static_cast<int>(kPrice1[k % 3]);
    // The price of the other levels is kept different from price 1. An equal one would be typed as
    // Enter alone and come back as no price.
    const int own = first == 65499 ? 0 : 65499;
    const std::string name = FormatText("%02u \xE1\xEF\xF5\xE2 YX?!:=<>()&%%#+-*/@ABCDEF", k);
    const std::string combination = FormatText("%02u KOMBI Y\xE2 ?!:=<>()&%%#+-*/@AB", k);
    // The first entry is never used, as every fourth key has no combination. The others run
    // through price 0, the highest price and no price.
    const int combinationPrices[] = {0, 0, 65499, 65535};
    // The pattern repeats every three keys: 0/65535/65535, then 1/65499/65499, then 65499/65535/0.
    // The levels without a price thus stand last, nowhere, and in the middle.
    ProgramArticle(a, {.key = k,
                       .name = name.c_str(),
                       .prices = Prices(first, k % 3 == 1 ? own : 65535, k % 3 == 0 ? 65535 : own),
                       .counter = k % 2 == 0 ? 1u : 30u,
                       .mode = kModes[k % 3],
                       .combination = k % 4 == 0 ? nullptr : combination.c_str(),
                       .combinationPrice = combinationPrices[k % 4],
                       .combinationVoucher = k % 4 != 2});
    // 65535 is a level without a price of its own.
    uint8_t& valid = ArticleBytes(a)[art::kValidPrices];
    // Clears the level's bit, as in older data: a mask of 7 without the second price becomes 7 &
    // ~2 = 5. Level 0 is left alone because an article always has price 1 here.
    for (unsigned level = 1; level < 3; ++level) {
      if (LoadU16(PriceBytes(a, level)) == 65535) valid = static_cast<uint8_t>(valid & ~(1u << level));
    }
  }
  // Key numbers from both ends of the range towards the middle. The loop takes one for each
  // operator slot, so the table must have at least op::kOperators entries.
  const uint8_t keyNumbers[] = {1, 31, 2, 30, 3, 29, 4, 28, 5, 27, 6, 26};
  for (unsigned o = 0; o < op::kOperators; ++o) {
    const std::string name = FormatText("%02u \xE1\xEF\xF5\xE2YX?!@AB", o);
    ProgramOperator(o, {.keyNumber = keyNumbers[o],
                        .name = name.c_str(),
                        .priceLevel = static_cast<uint8_t>(o % 3),
                        .mode = static_cast<uint8_t>(1 + o % 2),
                        .privilege = static_cast<uint8_t>(o % 2)});
  }
  for (unsigned k = 0; k < 3; ++k) {
    SetText(HeadingLine(k), FormatText("KOPF %u \xE1\xEF\xF5\xE2 YX?!:=<>()&%%#+-*/@", k).c_str());
    SetText(LandlordText(k), FormatText("VERM %u \xE1\xEF\xF5\xE2 YX?!:=<>()&%%#+-*/@", k).c_str());
    SetLevelText(k, FormatText("STUFE %u \xE1Y?!@#", k).c_str());
  }
  // The names mix an umlaut, the shift letter "Y", a dot and a digit, so three characters may take
  // more than three keys. The rate stands for 99.9990.
  SetCurrencies("\xE1YZ", "Q.9", 999990);
  SetCommission(9999);
  SetAutoPrintListSetting(true);
  SetFreeReceiptsSetting(true);
  SetShowSumSetting(true);
  SetTurboModeSetting(true);
  SaveArea(Area::SystemBlock);
  // The highest value a 16-bit PIN can have, typed with all five digits.
  SetPin(65535);
}

TEST(MacroRoundTrip, UnsetPriceLevelsAndExtremesSurvivePlayingTheMacro) {
  std::vector<std::string> notices;
  const RoundTrip trip = PlayedOnClearedRegister([&notices] {
    ProgramExtremes();
    // The macro is built here a first time just to collect the notices, so the programming has to
    // be finished before. The helper finishes it again and writes the macro that is played.
    FinishProgramming();
    (void)BuildProgrammingMacro(&notices);
  });
  // The message is evaluated only when the expectation fails, that is when there is a first notice
  // to print.
  EXPECT_TRUE(notices.empty()) << notices.front();
  EXPECT_EQ(trip.macro.find('$'), trip.macro.size() - 3) << "the end mark is the only \"$\"";
  std::map<std::string, std::string> expected = trip.programmed;
  // A level without a price of its own holds price 1 on a register whose
  // article was typed in; it still has no price of its own.
  for (auto& [field, value] : expected) {
    // Matches at the start of the name only, which leaves out the entries called "operator with
    // key".
    if (field.rfind("key ", 0) != 0) continue;
    const std::size_t prices = value.find(" prices ") + 8;
    // Starts behind the 8 characters of " prices " and ends at the first slash, giving price 1 as
    // text.
    const std::string first = value.substr(prices, value.find('/', prices) - prices);
    // The slash limits the search to the second and third price; a combination price of 65535
    // follows a blank and stays. "0/65535/65535" becomes "0/0/0". The loop ends because price 1 is
    // never 65535 in this program.
    for (std::size_t at = value.find("/65535"); at != std::string::npos; at = value.find("/65535")) {
      value.replace(at + 1, 5, first);
    }
  }
  EXPECT_EQ(trip.played, expected) << trip.macro;
}

TEST(MacroRoundTrip, PinBelowTenThousandIsTypedWithLeadingZeros) {
  const RoundTrip trip = PlayedOnClearedRegister([] {
    ProgramArticle(3, {.key = 3, .name = "COLA", .prices = Prices(250)});
    SetCommission(500);
    // Has to be typed as 00042, both when it is set and when it opens the later functions.
    SetPin(42);
  });
  // No correction is needed here: no tax number is set, and no level repeats price 1 as a price of
  // its own.
  EXPECT_EQ(trip.played, trip.programmed) << trip.macro;
}

TEST(MacroRoundTrip, CustomAccessCodesOpenTheFunctions) {
  AccessCodes& codes = ConfiguredAccessCodes();
  const AccessCodes saved = codes;
  // All three codes stay changed while the macro is built and while it is played, so the playing
  // register asks for the same codes the macro types.
  codes.landlordCode = 12121;
  codes.serviceCode = 34343;
  codes.defaultPin = 56565;
  const RoundTrip trip = PlayedOnClearedRegister([] {
    ProgramArticle(3, {.key = 3, .name = "COLA", .prices = Prices(250)});
    // Landlord texts are entered through a function opened with the landlord code. If that code
    // were typed wrongly, this text would be missing from the played register.
    SetText(LandlordText(1), "MAIER");
    SaveArea(Area::SystemBlock);
    SetPin(13579);
  });
  codes = saved;
  EXPECT_EQ(trip.played, trip.programmed) << trip.macro;
}

}  // namespace
}  // namespace ferli::test
