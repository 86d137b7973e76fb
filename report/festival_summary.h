// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary: every readout of a festival read as a value, its
// booked items as one flat table, totals by tenant, register, operator,
// article, Theke, day and hour, and the checks a settlement needs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace ferli::report {

enum class ItemKind : uint8_t { Sale, Deposit, Combination, Cancellation, Free };
// "sale", "deposit", "combination", "cancellation", "free".
const char* KindName(ItemKind kind);

// One booked item record of a register's journal. Its texts are views that
// stay valid during the call that hands the item over.
struct BookedItem {
  uint16_t device = 0;
  std::string_view tenant;
  uint32_t time = 0;            // register's local seconds since 1970
  uint32_t receipt = 0;         // numbered per register from 1
  unsigned operatorNumber = 0;  // 0..11, 12 without operator key, 13 free units (14, 15 and more: damaged)
  std::string_view operatorName;
  std::string_view article;  // the combination's name for a combination record
  ItemKind kind = ItemKind::Sale;
  bool deposit = false;  // counts to the deposit, not to the goods
  uint32_t units = 0;
  uint32_t unitPrice = 0;  // cents
  int64_t amount = 0;      // cents; negative for a cancellation, 0 for free units
  unsigned theke = 0;
};

struct Totals {
  uint64_t units = 0;  // sold units (free and cancelled units apart)
  int64_t goods = 0;   // cents, cancellations deducted
  int64_t deposit = 0;
  int64_t cancellations = 0;  // cents cancelled
  uint64_t cancelledUnits = 0;
  uint64_t freeUnits = 0;
  uint64_t receipts = 0;
  uint64_t cashIn = 0;
  uint64_t cashOut = 0;
  int64_t commission = 0;    // operators, and the sums of them
  uint64_t lastReceipt = 0;  // which receipt was counted last, to count each once

  int64_t Sales() const { return goods + deposit; }
  int64_t Remainder() const { return goods - commission; }
};

struct RegisterTotals {
  std::string tenant;
  uint16_t commissionRate = 0;  // percent times 100
  unsigned readouts = 0;
  bool journalComplete = true;
  Totals totals;
};

struct OperatorTotals {
  std::string name;
  uint16_t commissionRate = 0;
  Totals totals;
};

// Duplicate: a readout byte for byte the same as one read before it (a
// copy folder inside the readout folder), counted once.
enum class FindingKind : uint8_t { Journal, Overlap, Damaged, Duplicate };

// Something a settlement must not pass over: named on stderr and marked in
// every format.
struct Finding {
  FindingKind kind = FindingKind::Journal;
  uint16_t device = 0;
  std::string path;
  std::string text;    // English, names the device and the reason
  std::string german;  // the same for the German views: text, workbook, print, window
};

// A readout as the summary keeps it: where it is and what it spans.
struct ReadoutInfo {
  std::string path;
  uint16_t device = 0;
  std::string tenant;
  uint32_t firstTime = 0;
  uint32_t lastTime = 0;
  bool dated = false;
  unsigned items = 0;
  uint32_t receiptsBefore = 0;  // receipts of the same register in the readouts before
  bool journalComplete = true;
};

struct Summary {
  std::vector<ReadoutInfo> readouts;  // in the order their items are numbered
  std::vector<Finding> findings;
  Totals festival;
  uint32_t firstTime = 0;
  uint32_t lastTime = 0;
  std::map<std::string, Totals> tenants;
  std::map<std::pair<std::string, uint16_t>, RegisterTotals> registers;             // (tenant, device)
  std::map<std::tuple<std::string, uint16_t, unsigned>, OperatorTotals> operators;  // (tenant, device, number)
  std::map<std::string, Totals> articles;
  std::map<unsigned, Totals> theken;
  std::map<uint32_t, Totals> days;   // seconds of the day's start
  std::map<uint32_t, Totals> hours;  // seconds of the hour's start

  bool JournalComplete(uint16_t device) const;
  // Whether the journal of every register of the tenant accounts for it.
  bool TenantJournalComplete(const std::string& tenant) const;
};

// The readout files among paths: files as given, folders searched for
// ".GOBD" files (any case) recursively, in name order, leaving out the
// temporary files of a readout being stored ("ferli_tmp..."). A path that does not
// exist is an error (error set, nothing returned).
std::vector<std::string> FindReadouts(const std::vector<std::string>& paths, std::string& error);

// Reads every readout once and sums the festival; progress(done, count)
// after each file. A file that cannot be read is a finding, not a failure.
// Only the totals are kept, so memory does not grow with the readouts.
using Progress = std::function<void(std::size_t done, std::size_t count)>;
Summary Summarize(const std::vector<std::string>& files, const Progress& progress = {});

// Reads the summary's readouts again and hands over their booked items
// register by register in time order; a file that cannot be read again is
// added to the findings.
using ItemSink = std::function<void(const BookedItem&)>;
void ListItems(Summary& summary, const ItemSink& onItem);

// Days of register times, worked out once for all the times of a day in a
// row (the register's clock knows no daylight saving: a day is 86400 s).
class RegisterCalendar {
 public:
  // The day's and the hour's first second; 0 for a time before the
  // register's earliest clock, which it shows as 01.01.1970 00:00:00.
  uint32_t DayStart(uint32_t seconds);
  uint32_t HourStart(uint32_t seconds);
  // "2024-03-03" of the day of seconds.
  const std::string& Date(uint32_t seconds);
  // Appends "14:05:09".
  void AppendTime(std::string& out, uint32_t seconds);

 private:
  void Learn(uint32_t seconds);
  bool known_ = false;
  bool valid_ = false;  // the time learnt last is on the register's clock
  uint32_t start_ = 0;
  std::string date_;
};

// Appends cents with a decimal point: "1234.50", "-3.00".
void AppendDecimalAmount(std::string& out, int64_t cents);

// ISO 8601 texts of a register time: "2024-03-03", "14:05:09".
std::string DateText(uint32_t seconds);
std::string TimeText(uint32_t seconds);
// "1234.50" and "-3.00": cents with a decimal point.
std::string DecimalAmount(int64_t cents);
// "1.234,50 €": cents as a German reader writes them.
std::string EuroAmount(int64_t cents);

}  // namespace ferli::report
