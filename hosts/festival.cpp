// SPDX-License-Identifier: GPL-3.0-or-later
// The festival's registers: tenant, price list, operators and a day of sales
// typed on the keys, all drawn from the festival's own random numbers.
#include "festival.h"

#include <cstdio>
#include <cstring>

#include "programming_writer.h"
#include "register_image.h"

namespace ferli {

namespace {

// Builds a whole festival register from a seed and a number, then writes it into the running
// register's memory. PlanFestivalRegister draws the tenant, price list, operators and day from one
// FestivalRandom, so an added, dropped or moved draw changes everything drawn after it. The
// articles and their sales weights grow side by side under the same index; AddReceipt types that
// index as a key letter, and ProgramFestivalRegister passes it on as the article's number, so the
// typed keys meet the planned articles. The day is only text here: nothing in the planning touches
// the register image.
constexpr int kNoPrice = ArticleProgramming::kNoOwnPrice;

enum class Stand : uint8_t { Drinks, Food, Sweets, Menu };

// A null combination means none, and its price and voucher setting are then ignored. Entries are
// tried in table order with a draw for each, so moving or inserting one changes the festivals of
// existing seeds.
struct CatalogueEntry {
  const char* name;
  uint16_t price;
  Stand stand;
  const char* combination;
  uint16_t combinationPrice;
  uint8_t flags;
  bool combinationVoucher;
  unsigned weight;  // how often it is sold
};

// Register spelling: 0xF5 is the register's "Ü".
constexpr CatalogueEntry kCatalogue[] = {
    {"BIER 0.5L", 420, Stand::Drinks, "PFAND", 200, 0, true, 9},
    {"PILS 0.3L", 320, Stand::Drinks, "PFAND", 100, 0, true, 6},
    {"RADLER 0.5L", 400, Stand::Drinks, "PFAND", 200, 0, true, 4},
    {"WEIZEN 0.5L", 450, Stand::Drinks, "PFAND", 200, 0, true, 4},
    {"WEINSCHORLE", 400, Stand::Drinks, "GLASPFAND", 200, 0, true, 4},
    {"WEIN 0.2L", 500, Stand::Drinks, "GLASPFAND", 200, 0, true, 3},
    {"GL\xF5HWEIN", 400, Stand::Drinks, "TASSENPFAND", 300, 0, true, 3},
    {"COLA 0.4L", 320, Stand::Drinks, "PFAND", 100, 0, true, 5},
    {"LIMO 0.4L", 300, Stand::Drinks, "PFAND", 100, 0, true, 4},
    {"WASSER 0.5L", 250, Stand::Drinks, "PFAND", 100, 0, true, 4},
    {"APFELSAFT", 280, Stand::Drinks, nullptr, 0, 0, true, 3},
    {"SEKT 0.1L", 450, Stand::Drinks, nullptr, 0, 0, true, 2},
    {"BRATWURST", 450, Stand::Food, nullptr, 0, 0, true, 6},
    {"CURRYWURST", 550, Stand::Food, "BROT", 50, 0, false, 5},
    {"POMMES", 400, Stand::Food, "MAYO", 30, 0, false, 5},
    {"STEAK IM BR\xEF"
     "TCHEN",
     850, Stand::Food, nullptr, 0, 0, true, 3},
    {"FLAMMKUCHEN", 950, Stand::Food, nullptr, 0, 0, true, 3},
    {"SCHNITZEL", 1250, Stand::Food, nullptr, 0, 0, true, 2},
    {"K\xE1SESP\xE1TZLE", 900, Stand::Food, nullptr, 0, 0, true, 2},
    {"KAFFEE", 250, Stand::Sweets, "TASSENPFAND", 200, art::kFlagCollective, true, 3},
    {"KUCHEN", 300, Stand::Sweets, nullptr, 0, 0, true, 3},
    {"CREPES", 450, Stand::Sweets, nullptr, 0, 0, true, 2},
    {"LOS", 100, Stand::Sweets, nullptr, 0, art::kFlagCollective, true, 2},
    {"FESTMEN\xF5 4 PERSONEN", 4590, Stand::Menu, nullptr, 0, 0, true, 1},
};

constexpr const char* kKinds[] = {"WEINSTAND",   "GRILLSTAND",  "BIERGARTEN",  "CAFE",      "IMBISS",
                                  "SAFTBAR",     "FISCHBUDE",   "WURSTBUDE",   "FEUERWEHR", "TURNVEREIN",
                                  "MUSIKVEREIN", "SCH\xF5TZEN", "KIRCHENCHOR", "FANCLUB",   "KITA-F\xEFRDERVEREIN"};
constexpr const char* kFamilies[] = {"HUBER",   "MAIER",   "BERGER",    "KELLER", "LEHMANN", "FISCHER",  "WAGNER",
                                     "BECKER",  "SCHULZ",  "HOFFMANN",  "KOCH",   "RICHTER", "KLEIN",    "WOLF",
                                     "NEUMANN", "SCHWARZ", "M\xF5LLER", "KRAUSE", "BRAUN",   "HARTMANN", "GRO\xE2"};
constexpr const char* kFirstNames[] = {"ANNA",   "BEN",    "CLARA", "DENIZ",  "EMIL", "FRIEDA", "GREGOR", "HANNA",
                                       "IGOR",   "JULIA",  "KEMAL", "LENA",   "MAX",  "NORA",   "OSKAR",  "PAULA",
                                       "RAINER", "SOPHIE", "TOM",   "URSULA", "VERA", "WILLI",  "YUSUF",  "ZOE"};

// Takes the list as an array reference so that its length is deduced; such a list cannot be empty,
// so Below never gets 0. Each call uses one draw.
template <typename T, std::size_t N>
const T& Pick(FestivalRandom& random, const T (&list)[N]) {
  return list[random.Below(static_cast<unsigned>(N))];
}

// Rounds down twice, last to a full ten: 420 at 20 percent off gives 336, then 330. percentOff
// must not exceed 100, or the unsigned subtraction wraps.
uint16_t Reduced(uint16_t price, unsigned percentOff) {
  const unsigned reduced = price * (100 - percentOff) / 100;
  return static_cast<uint16_t>(reduced / 10 * 10);
}

// How many seconds on average between two receipts at this hour of the
// day: quiet in the morning, a rush at lunch, busiest in the evening.
unsigned MeanGap(unsigned hour) {
  // The hours after midnight must be tested first: the planned day runs past 24:00 and its hour
  // starts again at 0, which would otherwise count as morning.
  if (hour < 2) return 150;
  if (hour < 12) return 300;
  if (hour < 14) return 140;
  if (hour < 17) return 240;
  if (hour < 19) return 100;
  if (hour < 23) return 45;
  return 90;
}

// weights[i] belongs to article i of the plan, and weightSum must be their exact sum and above 0,
// since PickArticle rolls below it.
struct DayPlan {
  std::vector<unsigned> weights;  // per article
  unsigned weightSum = 0;
  bool secondLevel = false;  // some article has a level-2 price
};

// Walks the weights and takes each from the roll until the roll falls inside one. With weights 9,
// 6 and 4, a roll of 11 passes the first, leaves 2 and picks article 1.
unsigned PickArticle(FestivalRandom& random, const DayPlan& day) {
  unsigned roll = random.Below(day.weightSum);
  for (unsigned a = 0; a < day.weights.size(); ++a) {
    if (roll < day.weights[a]) return a;
    roll -= day.weights[a];
  }
  // Reached only if weightSum is larger than the weights added up.
  return 0;
}

// The limits add up: 68 percent buy one unit, 20 percent two or three, 9 percent four to six and 3
// percent ten to twenty.
unsigned PickUnits(FestivalRandom& random) {
  const unsigned roll = random.Below(100);
  if (roll < 68) return 1;
  if (roll < 88) return 2 + random.Below(2);
  if (roll < 97) return 4 + random.Below(3);
  return 10 + random.Below(11);  // a club's round: sometimes more than 15
}

// Types one receipt: operator key, perhaps a price level, the articles, perhaps a storno, then the
// closing key. Draws that depend on the privilege stand last in their conditions, so they are not
// made at all for other operators.
void AddReceipt(FestivalRandom& random, const FestivalRegister& plan, const DayPlan& day, unsigned op, unsigned hour,
                std::string& keys) {
  const FestivalOperator& who = plan.operators[op];
  keys += "{K " + std::to_string(who.keyNumber) + "}";
  // The happy hour's price level, keyed by whoever may change levels.
  if (who.privilege && day.secondLevel && hour >= 17 && hour < 19 && random.Percent(70)) keys += 'b';
  // One to four tries. An article drawn twice is skipped, so a receipt can have fewer lines than
  // wanted, but the first try always counts; the storno below relies on inReceipt not being empty.
  const unsigned wanted = 1 + (random.Percent(55) ? 0 : random.Below(4));
  std::vector<unsigned> inReceipt;
  for (unsigned i = 0; i < wanted; ++i) {
    const unsigned a = PickArticle(random, day);
    bool already = false;
    for (const unsigned b : inReceipt) already = already || a == b;
    if (already) continue;
    inReceipt.push_back(a);
    const unsigned units = PickUnits(random);
    // The count goes before the article key and is left out for one unit: three of article 2 are
    // typed "3C".
    if (units > 1) keys += std::to_string(units);
    keys += static_cast<char>('A' + a);
  }
  // Storno: one unit of an article in the receipt goes again.
  if (random.Percent(8)) {
    keys += 'k';
    keys += static_cast<char>('A' + inReceipt[random.Below(static_cast<unsigned>(inReceipt.size()))]);
  }
  // Free units ("Frei") need the privilege.
  keys += who.privilege && random.Percent(5) ? 'f' : 'e';
}

// A test order at the operator's level, then the clearing of the operator's
// counters with function 116.
void AddOperatorClearing(const FestivalOperator& who, uint32_t pin, std::string& keys) {
  // For key number 7 this types "l{K 7}118ee" and then "l{K 7}116e", the PIN and "e". The PIN is
  // written without leading zeros.
  const std::string key = "{K " + std::to_string(who.keyNumber) + "}";
  keys += "l" + key + "118ee";
  keys += "l" + key + "116e" + std::to_string(pin) + "e";
}

}  // namespace

// The state only counts up by a fixed step, wrapping at 64 bits; the mixing works on a copy and
// never feeds back. Changing a constant or a shift changes the festival of every seed.
uint64_t FestivalRandom::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uses exactly one draw. If n is 100 and the high half is 0x80000000, the result is 50; it stays
// below n because the high half is below 2^32.
unsigned FestivalRandom::Below(unsigned n) {
  // The high 32 bits times n: even enough for the small ranges used here.
  return static_cast<unsigned>(((Next() >> 32) * n) >> 32);
}

FestivalRegister PlanFestivalRegister(uint64_t seed, unsigned number, uint32_t dayStart, uint32_t pin) {
  // Each register has its own start value, so it can be planned alone, without planning those with
  // lower numbers first.
  FestivalRandom random(seed * 0x100000001B3ull + number);
  FestivalRegister plan;
  plan.number = number;
  plan.tenant = std::string(Pick(random, kKinds)) + " " + Pick(random, kFamilies);
  plan.place = "FESTWIESE STAND " + std::to_string(number);
  // Fits 16 bits for numbers up to 55535.
  plan.deviceNumber = static_cast<uint16_t>(10000 + number);
  // Either nothing or 5.00 to 25.00 percent in steps of 2.50.
  plan.commission = static_cast<uint16_t>(random.Percent(25) ? 0 : 500 + 250 * random.Below(9));

  // The price list: some drinks with their deposit, some food, maybe sweets.
  const bool happyHour = random.Percent(50);
  const bool staffPrice = random.Percent(30);
  const bool oneCounter = random.Percent(25);
  DayPlan day;
  for (const CatalogueEntry& entry : kCatalogue) {
    const unsigned chance = entry.stand == Stand::Menu ? 25 : entry.stand == Stand::Sweets ? 35 : 55;
    // At most 16 articles, so the keys typed for them stay within 'A' to 'P'. Once the list is
    // full no more draws are made for the remaining entries.
    if (plan.articles.size() >= 16 || !random.Percent(chance)) continue;
    FestivalArticle article;
    article.name = entry.name;
    article.prices = {entry.price, kNoPrice, kNoPrice};
    // Index 1 is the happy-hour price and index 2 the staff price, in the order of the level names
    // that ProgramFestivalRegister writes.
    if (happyHour && entry.stand == Stand::Drinks) article.prices[1] = Reduced(entry.price, 20);
    if (staffPrice && entry.stand == Stand::Food) article.prices[2] = Reduced(entry.price, 30);
    // Drinks at "Theke" 1, food and the menu at 2, sweets at 3.
    const unsigned counter = entry.stand == Stand::Drinks ? 1 : entry.stand == Stand::Sweets ? 3 : 2;
    article.counter = oneCounter ? 1 : counter;
    article.flags = entry.flags;
    if (entry.combination != nullptr) {
      article.combination = entry.combination;
      article.combinationPrice = entry.combinationPrice;
      article.combinationVoucher = entry.combinationVoucher;
    }
    // Stays false when no drink with a reduced price was taken, so AddReceipt does not key a level
    // that has no prices.
    day.secondLevel = day.secondLevel || article.prices[1] != kNoPrice;
    plan.articles.push_back(article);
    day.weights.push_back(entry.weight);
    day.weightSum += entry.weight;
  }
  // Every entry can miss its chance. Without an article weightSum would be 0, which Below does not
  // allow, so the first entry is taken. Its combination is copied without a null check, so that
  // entry must have one.
  if (plan.articles.empty()) {
    const CatalogueEntry& entry = kCatalogue[0];
    FestivalArticle article;
    article.name = entry.name;
    article.prices = {entry.price, kNoPrice, kNoPrice};
    article.combination = entry.combination;
    article.combinationPrice = entry.combinationPrice;
    plan.articles.push_back(article);
    day.weights.push_back(entry.weight);
    day.weightSum += entry.weight;
  }

  // The operators: the first one runs the stand and has the privilege.
  const unsigned operators = 3 + random.Below(4);
  std::vector<uint8_t> keysTaken;
  for (unsigned o = 0; o < operators; ++o) {
    FestivalOperator person;
    // Draws again until the key is free. This ends because at most 6 of the 31 numbers are needed;
    // the same holds for the names below, with 24 to choose from.
    for (;;) {
      person.keyNumber = static_cast<uint8_t>(1 + random.Below(31));
      bool taken = false;
      for (const uint8_t k : keysTaken) taken = taken || k == person.keyNumber;
      if (!taken) break;
    }
    keysTaken.push_back(person.keyNumber);
    // Names differ within a register, so that its evaluation tells them apart.
    for (bool taken = true; taken;) {
      person.name = Pick(random, kFirstNames);
      taken = false;
      for (const FestivalOperator& other : plan.operators) taken = taken || other.name == person.name;
    }
    person.mode = random.Percent(20) ? 2 : 1;
    // Only operator 0 has the privilege, and the clearing later picks from 1 upwards, so it never
    // falls on the one who runs the stand.
    person.privilege = o == 0;
    plan.operators.push_back(person);
  }

  // The day: from about 10 o'clock to 1 o'clock at night.
  plan.programmed = dayStart + 8 * 3600;
  plan.opening = dayStart + 10 * 3600 + random.Below(3600);
  const unsigned traffic = 60 + random.Below(81);  // percent of an average stand's customers
  const bool clearing = random.Percent(40);
  // Between 15:00 and 20:00, and drawn even when there is no clearing, so that the draws after it
  // stay the same.
  const uint32_t clearingAt = dayStart + 15 * 3600 + random.Below(5 * 3600);
  bool cleared = false;
  const uint32_t end = dayStart + 25 * 3600;
  unsigned op = random.Below(operators);
  uint32_t clock = plan.opening;
  while (clock < end) {
    // This is the hour before the gap is added, so a receipt just after 19:00 can still be keyed
    // at the happy-hour level.
    const unsigned hour = (clock - dayStart) / 3600 % 24;
    const unsigned mean = MeanGap(hour) * 100 / traffic;
    // Spread evenly around the mean: at 20 o'clock with traffic 60 the mean is 45 * 100 / 60 = 75,
    // giving gaps of 5 to 154 seconds. The mean never falls below 32, so Below gets no 0, and the
    // 5 keeps the clock moving.
    const uint32_t gap = 5 + random.Below(2 * mean);
    clock += gap;
    plan.keys += "{T " + std::to_string(gap) + "}";
    if (clearing && !cleared && clock >= clearingAt && operators > 1) {
      // The shift changes: one helper's counters are settled and cleared.
      AddOperatorClearing(plan.operators[1 + random.Below(operators - 1)], pin, plan.keys);
      plan.keys += '\n';
      // Once a day only; the clearing takes the place of the receipt in this round.
      cleared = true;
      continue;
    }
    if (random.Percent(20)) op = random.Below(operators);
    AddReceipt(random, plan, day, op, hour, plan.keys);
    plan.keys += '\n';
  }
  plan.keys += "{T 600}\n";
  // Must match the 600 seconds typed just above: opening plus all {T n} steps of the keys gives
  // closing.
  plan.closing = clock + 600;
  return plan;
}

// All values are written before the first SaveArea call, and DeriveConfiguration runs between
// saving the system block and the other two areas; keep this order when adding a value. Articles
// and operators beyond the register's limits are left out silently.
void ProgramFestivalRegister(const FestivalRegister& plan) {
  for (unsigned a = 0; a < plan.articles.size() && a < prog::kArticleCount; ++a) WriteArticle(a, a, plan.articles[a]);
  for (unsigned o = 0; o < plan.operators.size() && o < op::kOperators; ++o) {
    const FestivalOperator& setup = plan.operators[o];
    WriteOperator(o, {.keyNumber = setup.keyNumber,
                      .name = setup.name,
                      .priceLevel = 0,
                      .mode = setup.mode,
                      .privilege = static_cast<uint8_t>(setup.privilege ? 1 : 0)});
  }
  // The names of the price levels the display shows when one is chosen.
  const char* const levels[3] = {"NORMAL", "HAPPY HOUR", "PERSONAL"};
  for (unsigned l = 0; l < 3; ++l) {
    SetDeviceText(ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * l), 14, levels[l]);
  }
  const std::string headings[3] = {plan.tenant, "DATUM", plan.place};
  for (unsigned k = 0; k < 3; ++k) {
    SetDeviceText(ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k), prog::kTextSize, headings[k].c_str());
  }
  // pinArea starts at address kPinArea, so the difference of the two addresses is the offset
  // within it.
  WriteTripleU16(gImage.working.pinArea.data() + (mem::kCommission - mem::kPinArea), plan.commission);
  WriteTripleU16(SystemBytes(sys::kDeviceNumber), plan.deviceNumber);
  SaveArea(Area::SystemBlock);
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
  SaveArea(Area::PinArea);
}

// Padded to three digits so that names sort by number: 7 gives "kasse_007", while 1234 keeps all
// four digits.
std::string FestivalSourceName(const FestivalRegister& plan) {
  char name[32];
  std::snprintf(name, sizeof name, "kasse_%03u", plan.number);
  return name;
}

}  // namespace ferli
