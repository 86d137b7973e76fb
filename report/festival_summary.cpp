// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a festival's readouts into the flat table, the totals and the checks.
#include "festival_summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "commission.h"
#include "durable_file.h"
#include "fill.h"
#include "journal.h"
#include "journal_decoder.h"
#include "memory_layout.h"
#include "program_texts.h"
#include "readout_file.h"
#include "readout_memory.h"
#include "register_time.h"
#include "shown_text.h"

namespace ferli::report {

namespace {

namespace ff = texts::festival_findings;
using texts::Fill;

namespace fs = std::filesystem;

constexpr unsigned kArticles = prog::kArticleCount;
constexpr unsigned kNumbers = 14;  // operators 0..11, 12 without operator key, 13 free units
// The operator numbers a summary keeps apart: 14 (cancelled) and one for any
// number a damaged journal holds beyond it.
constexpr unsigned kOperatorSlots = 16;
constexpr unsigned kUnknownOperator = 15;

// Turns any operator number into an index below kOperatorSlots: 3 stays 3, 14 stays 14, 200
// becomes 15. Summarize and ListItems index their arrays with the result unchecked.
unsigned SlotOf(unsigned operatorNumber) { return std::min(operatorNumber, kUnknownOperator); }

std::string OperatorNameOf(const ReadoutMemory& memory, unsigned slot) {
  // This slot gets a fixed name, and slot 15 may stand for several numbers at once, so neither is
  // looked up in the readout.
  if (slot == op::kTotalsOperator) return "LAUFKUNDE";
  return slot == kUnknownOperator ? "?" : memory.OperatorName(slot);
}

// An item as the walk over a journal finds it, numbered within its readout.
struct RawItem {
  uint32_t time = 0;
  // Counted from 1 in journal order by WalkJournal; ListItems adds the readout's receiptsBefore to
  // make it run on across a device's readouts.
  uint32_t receipt = 0;
  unsigned operatorNumber = 0;
  unsigned article = 0;
  bool combination = false;
  ItemKind kind = ItemKind::Sale;
  bool deposit = false;
  // Positive for a cancellation too: the sign is in amount alone, and JournalTally::Item has to
  // negate the units itself.
  uint32_t units = 0;
  uint32_t unitPrice = 0;
  // Units times unit price, negative for a cancellation; WalkJournal leaves it 0 for free units.
  int64_t amount = 0;
};

struct CashEvent {
  uint32_t time = 0;
  bool in = true;
  uint32_t amount = 0;
};

void Add(Totals& totals, const RawItem& item) {
  // Only the last receipt is remembered, so items must come in receipt order. Items of receipts 1,
  // 1, 2 count as two receipts. Each Totals keeps its own lastReceipt, so a receipt with two
  // articles counts once under each of them.
  if (totals.lastReceipt != item.receipt) {
    ++totals.receipts;
    totals.lastReceipt = item.receipt;
  }
  int64_t& value = item.deposit ? totals.deposit : totals.goods;
  switch (item.kind) {
    case ItemKind::Free: totals.freeUnits += item.units; break;
    // Two units cancelled at 350 come with the amount -700: goods or deposit falls by 700,
    // cancellations rises by 700 and cancelledUnits by 2. The units sold are not reduced.
    case ItemKind::Cancellation:
      totals.cancelledUnits += item.units;
      totals.cancellations -= item.amount;
      value += item.amount;
      break;
    default:
      totals.units += item.units;
      value += item.amount;
      break;
  }
}

void Add(Totals& totals, const CashEvent& cash) { (cash.in ? totals.cashIn : totals.cashOut) += cash.amount; }

// lastReceipt is left out on purpose, as it numbers receipts within one readout and means nothing
// in a sum over several. Everything else is added, so a readout's totals may be folded into a
// given target only once.
void Fold(Totals& into, const Totals& from) {
  into.units += from.units;
  into.goods += from.goods;
  into.deposit += from.deposit;
  into.cancellations += from.cancellations;
  into.cancelledUnits += from.cancelledUnits;
  into.freeUnits += from.freeUnits;
  into.receipts += from.receipts;
  into.cashIn += from.cashIn;
  into.cashOut += from.cashOut;
  into.commission += from.commission;
}

// The totals of one readout, summed there and folded into the festival's
// once it is read, so that an item costs a few array steps.
struct ReadoutTotals {
  Totals all;
  std::array<Totals, kOperatorSlots> operators{};
  std::array<Totals, 2 * kArticles> articles{};  // article, combination
  std::array<Totals, 257> theken{};              // Theke 1..256 as a counter index byte gives it
  std::map<uint32_t, Totals> days;
  std::map<uint32_t, Totals> hours;
  uint32_t cachedDay = 0;
  // Points into days, as hour points into hours. Map nodes stay where they are when others are
  // inserted, so the pointer outlives later insertions; a copy of this struct would still point
  // into the maps of the original.
  Totals* day = nullptr;
  RegisterCalendar calendar;
  uint32_t cachedHour = 0;
  Totals* hour = nullptr;

  // Items of one day usually follow each other, so the map is searched only when the day changes.
  // The null test is needed besides the comparison, because a time before the earliest clock gives
  // the day start 0, which equals the initial cachedDay.
  Totals& DayOf(uint32_t time) {
    const uint32_t start = calendar.DayStart(time);
    if (day == nullptr || start != cachedDay) {
      cachedDay = start;
      day = &days[start];
    }
    return *day;
  }
  Totals& HourOf(uint32_t time) {
    const uint32_t start = calendar.HourStart(time);
    if (hour == nullptr || start != cachedHour) {
      cachedHour = start;
      hour = &hours[start];
    }
    return *hour;
  }
};

// Journal units per operator and article since the counters were last
// cleared, to hold against the counters.
struct JournalTally {
  std::array<std::array<int64_t, kArticles>, kNumbers> units{};
  std::array<int64_t, kArticles> totals{};  // every operator's but free units

  void Item(const RawItem& item) {
    // Combinations are not tallied, and numbers outside the tables, which a damaged journal may
    // hold, must not reach the array indexing below.
    if (item.combination || item.article >= kArticles || item.operatorNumber >= kNumbers) return;
    // Cancelled units count against those sold: 5 sold and 2 cancelled leave 3. The widening comes
    // before the minus, since negating an unsigned value would wrap to a large positive one.
    const int64_t counted = item.kind == ItemKind::Cancellation ? -int64_t{item.units} : int64_t{item.units};
    units[item.operatorNumber][item.article] += counted;
    if (item.operatorNumber != op::kFreeOperator) totals[item.article] += counted;
  }
};

// Walks the journal of one readout. Items go to onItem, cash to onCash.
template <typename OnItem, typename OnCash>
void WalkJournal(const ReadoutMemory& memory, JournalTally* tally, OnItem onItem, OnCash onCash) {
  // Summarize and ListItems both run this walk, the one with a tally and the other without, so
  // both number receipts and classify items alike. A change here therefore changes the totals and
  // the item list together.
  const std::span<const uint8_t> bytes = memory.Bytes();
  const unsigned count = JournalRecordsToRead(bytes, false);
  JournalDecoder decoder;
  unsigned currentOperator = 0;
  uint32_t receipt = 0;
  // The deposit setting of every article, plain at 2 * a and as a combination at 2 * a + 1, looked
  // up once so that an item costs only an index.
  std::array<bool, 2 * kArticles> deposit{};
  for (unsigned a = 0; a < kArticles; ++a) {
    deposit[2 * a] = memory.IsDeposit(a, false);
    deposit[2 * a + 1] = memory.IsDeposit(a, true);
  }
  for (unsigned i = 0; i < count; ++i) {
    const JournalEntry entry = decoder.Decode(JournalRecordAt(bytes, i));
    switch (entry.kind) {
      case JournalKind::Item: {
        // A record with its own operator number starts a receipt; kSameReceipt continues the
        // current one with its operator. Numbers 3, same, same, 5 give receipts 1, 1, 1, 2. A
        // journal that begins with a continuation still gets receipt 1, under operator 0.
        if (entry.operatorNumber != record::kSameReceipt || receipt == 0) {
          ++receipt;
          if (entry.operatorNumber != record::kSameReceipt) currentOperator = entry.operatorNumber;
        }
        RawItem item;
        item.time = entry.time;
        item.receipt = receipt;
        item.operatorNumber = currentOperator;
        item.article = entry.article;
        item.combination = entry.combination;
        // Either the record's own flag or the article's setting in this readout makes it a
        // deposit. The range test guards the table against an article number beyond it.
        item.deposit = entry.depositFlag ||
                       (entry.article < kArticles && deposit[2 * entry.article + (entry.combination ? 1 : 0)]);
        item.units = entry.units;
        item.unitPrice = entry.unitPrice;
        // Widened before multiplying, so that the product is not cut to 32 bits.
        const int64_t value = int64_t{entry.units} * entry.unitPrice;
        // Tested before the free operator: a cancelled item of that operator is a cancellation
        // with its price and a negative amount, not a free item.
        if (entry.cancellation) {
          item.kind = ItemKind::Cancellation;
          item.amount = -value;
        } else if (currentOperator == op::kFreeOperator) {
          item.kind = ItemKind::Free;
          item.unitPrice = 0;
        } else {
          // A combination that is also a deposit is listed as a deposit; its combination flag
          // stays set and still selects the article's totals.
          item.kind = item.deposit ? ItemKind::Deposit : entry.combination ? ItemKind::Combination : ItemKind::Sale;
          item.amount = value;
        }
        if (tally != nullptr) tally->Item(item);
        onItem(item);
        break;
      }
      case JournalKind::CashIn:
      case JournalKind::CashOut: onCash(CashEvent{entry.time, entry.kind == JournalKind::CashIn, entry.value}); break;
      case JournalKind::AllCountersCleared:
        // The counters start again from zero here, so the tally must too. Items already handed to
        // onItem stay in the summary's totals.
        if (tally != nullptr) *tally = JournalTally{};
        break;
      case JournalKind::OperatorCleared:
        // Clears one operator's row only. The sums over all operators in totals keep that
        // operator's units, and CheckCounters compares them separately.
        if (tally != nullptr && entry.value < kNumbers) tally->units[entry.value].fill(0);
        break;
      // Ends the whole walk, not just this record; what was handed out before it stays counted.
      case JournalKind::DataCleared: return;
      default: break;
    }
  }
}

// The first difference between journal and counters, and how many there are.
struct CounterDifference {
  std::string english;
  std::string german;
  bool Found() const { return !english.empty(); }
};

// Sets the units tallied from the journal against the register's counters. Articles are the outer
// loop, so the difference described is the one with the lowest article number, and further ones
// only add to the count.
CounterDifference CheckCounters(const ReadoutMemory& memory, const JournalTally& tally) {
  CounterDifference first;
  unsigned differences = 0;
  auto compare = [&](unsigned o, unsigned a, int64_t journal) {
    int64_t counted = 0;
    // The tally knows no split into the three counters kept per operator and article, so their sum
    // is compared.
    for (unsigned c = 0; c < 3; ++c) counted += memory.Counter(o, a, c);
    // Counters hold 16 bits and wrap as the register counts.
    if (static_cast<uint16_t>(journal) == static_cast<uint16_t>(counted)) return;
    // Only the first difference builds its texts; the count goes on for the others, so three
    // differences end in "(2 more)". The value shown for the journal is the full one, not its low
    // 16 bits.
    if (differences++ == 0) {
      const std::string article = std::to_string(a + 1) + " (" + memory.ArticleName(a, false) + "), ";
      const bool all = o == op::kTotalsOperator;
      first.english = "article " + article + (all ? "all operators" : "operator " + std::to_string(o)) + ": journal " +
                      std::to_string(journal) + " units, counters " + std::to_string(counted);
      first.german = Fill(
          ff::kArticleDifference,
          {{"article", std::to_string(a + 1)},
           {"name", memory.ArticleName(a, false)},
           {"operators", all ? std::string(ff::kAllOperators) : Fill(ff::kOperator, {{"operator", std::to_string(o)}})},
           {"journal", std::to_string(journal)},
           {"counted", std::to_string(counted)}});
    }
  };
  for (unsigned a = 0; a < kArticles; ++a) {
    for (unsigned o = 0; o < op::kOperators; ++o) compare(o, a, tally.units[o][a]);
    // This row is held against the sum over the operators, not against the units booked under that
    // number itself, which are part of the sum.
    compare(op::kTotalsOperator, a, tally.totals[a]);
    compare(op::kFreeOperator, a, tally.units[op::kFreeOperator][a]);
  }
  if (differences > 1) {
    first.english += " (" + std::to_string(differences - 1) + " more)";
    first.german += Fill(ff::kMoreDifferences, {{"count", std::to_string(differences - 1)}});
  }
  return first;
}

// One readout file in memory; a buffer reused from file to file.
class ReadoutReader {
 public:
  // False with a reason when the file cannot be read at all.
  bool Read(const std::string& path, std::string& reason, std::string& germanReason, std::string& damage,
            std::string& germanDamage) {
    // Damage is cleared on each call, while a reason is set only on failure. True with a damage
    // text means the file is readable but doubtful: Summarize still counts its items and marks its
    // journal incomplete.
    damage.clear();
    germanDamage.clear();
    // The buffer is reused, so without this a short file would be followed by the end of the one
    // read before it.
    bytes_.fill(0);
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOFOLLOW
    // refuses a path whose last part is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
      reason = std::strerror(errno);
      germanReason = reason;
      return false;
    }
    std::size_t size = 0;
    // A read may return less than asked for, so it is repeated until the buffer is full or the
    // file ends. A read error other than EINTR also ends the loop, and the sizes checked below
    // then decide.
    while (size < bytes_.size()) {
      const ssize_t got = ::read(fd, bytes_.data() + size, bytes_.size() - size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // The file as it is, before a stream's numbers are turned round: a
    // readout copied under another name has the same fingerprint.
    fingerprint_ = 14695981039346656037ull;
    // Only as many bytes as the buffer holds enter the hash, so a longer file gets the fingerprint
    // of its beginning. Equal fingerprints are thus only a hint, which ReadoutCopies settles by
    // comparing the bytes.
    for (std::size_t i = 0; i < size; ++i) fingerprint_ = (fingerprint_ ^ bytes_[i]) * 1099511628211ull;
    fingerprint_ ^= size;
    // Less than the device memory leaves nothing to interpret, so this fails. A file that has all
    // of the memory but ends before kReadoutFileSize passes with a damage note.
    if (size < mem::kDeviceMemorySize) {
      reason = "too short for a readout (" + std::to_string(size) + " bytes)";
      germanReason = Fill(ff::kTooShort, {{"size", std::to_string(size)}});
      return false;
    }
    unsigned sum = 0;
    // The last byte holds the low 8 bits of the sum of all bytes before it: a sum of 0x1234 needs
    // the check byte 0x34.
    for (std::size_t i = 0; i + 1 < kReadoutFileSize; ++i) sum += bytes_[i];
    if (size < kReadoutFileSize) {
      damage = "shorter than a readout (" + std::to_string(size) + " bytes)";
      germanDamage = Fill(ff::kShorterThanReadout, {{"size", std::to_string(size)}});
    } else if (static_cast<uint8_t>(sum) != bytes_[kReadoutFileSize - 1]) {
      damage = "its check byte is wrong";
      germanDamage = ff::kCheckByteWrong;
    }
    const bool identified =
        std::equal(kReadoutIdentifier.begin(), kReadoutIdentifier.end(), bytes_.begin() + mem::kReadoutIdentifier);
    // Conversion does not depend on damage: a stream with a wrong check byte is turned round as
    // well, since its numbers would be misread otherwise. The missing identifier is reported only
    // where no earlier damage was noted.
    if (!identified && bytes_[0] == 1) {
      // A stream as the register sent it: its numbers are still big-endian.
      ConvertBigEndian(bytes_.data(), false);
    } else if (!identified && damage.empty()) {
      damage = "it holds no readout identifier";
      germanDamage = ff::kNoIdentifier;
    }
    return true;
  }

  // Built on the reader's own buffer, which the next Read overwrites. Summarize and ListItems
  // therefore take a new one after each Read and finish with it before the next.
  ReadoutMemory Memory() const { return ReadoutMemory({bytes_.data(), mem::kDeviceMemorySize}); }
  // A hash of the bytes the last Read found in the file.
  uint64_t Fingerprint() const { return fingerprint_; }

 private:
  std::array<uint8_t, kReadoutFileSize> bytes_{};
  uint64_t fingerprint_ = 0;
};

// The bytes of a file as far as a readout reaches (and one more, so that a
// longer file differs); empty when it cannot be read.
std::string FileStart(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (ReadRegularFile(path, bytes, kReadoutFileSize + 1) != FileReading::kRead) return {};
  return std::string(bytes.begin(), bytes.end());
}

// The readouts read so far by their fingerprints, to find a copy of one
// among them. Only a path a readout is kept, so memory grows little.
class ReadoutCopies {
 public:
  // The path of the readout read before whose bytes are those of path, or
  // nothing; else path is noted as read.
  const std::string* EarlierCopy(const std::string& path, uint64_t fingerprint) {
    // Several readouts may share a fingerprint without being equal, hence a multimap and a look at
    // every entry in the range. Files are opened again only when the fingerprint is already known.
    const auto [from, to] = read_.equal_range(fingerprint);
    if (from != to) {
      const std::string bytes = FileStart(path);
      for (auto it = from; it != to; ++it) {
        // Two unreadable files both give empty text, which must not pass for equality. The
        // returned pointer stays valid as further paths are noted, because multimap nodes do not
        // move.
        if (!bytes.empty() && FileStart(it->second) == bytes) return &it->second;
      }
    }
    // A copy is not noted, so a third file with the same bytes is again reported against the
    // first.
    read_.emplace(fingerprint, path);
    return nullptr;
  }

 private:
  std::multimap<uint64_t, std::string> read_;
};

std::string DeviceText(uint16_t device) { return "device " + std::to_string(device); }
std::string GermanDeviceText(uint16_t device) { return Fill(ff::kDevice, {{"device", std::to_string(device)}}); }

}  // namespace

const char* KindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Sale: return "sale";
    case ItemKind::Deposit: return "deposit";
    case ItemKind::Combination: return "combination";
    case ItemKind::Cancellation: return "cancellation";
    case ItemKind::Free: return "free";
  }
  return "sale";
}

// One incomplete readout is enough to make the device incomplete, whichever tenant it belongs to.
// A device without readouts counts as complete.
bool Summary::JournalComplete(uint16_t device) const {
  for (const ReadoutInfo& readout : readouts) {
    if (readout.device == device && !readout.journalComplete) return false;
  }
  return true;
}

// Uses the registers' flags, which Summarize has already combined over all readouts of each
// register. A tenant without registers counts as complete.
bool Summary::TenantJournalComplete(const std::string& tenant) const {
  for (const auto& [key, register_] : registers) {
    if (key.first == tenant && !register_.journalComplete) return false;
  }
  return true;
}

// An empty result may be a failure or a folder without readouts; only error tells them apart, and
// it is left untouched on success. One failing path discards the files found so far.
std::vector<std::string> FindReadouts(const std::vector<std::string>& paths, std::string& error) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (failed || !fs::exists(status)) {
      error = "cannot read " + ShownText(path) + ": " + (failed ? failed.message() : "no such file or folder");
      return {};
    }
    // A file named directly is taken whatever its extension; the .GOBD test applies to files found
    // in folders.
    if (!fs::is_directory(status)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    // Subfolders that may not be opened are passed over without an error. Any other failure ends
    // the loop and is reported after it, so a partly read folder is not taken for a whole one.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
      // Compared in upper case, so "a.gobd" and "A.GOBD" are both found.
      std::string extension = it->path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      std::error_code ignored;
      // A readout being received or stored, or one waiting for its
      // repetition, is not yet a readout of the archive.
      const bool temporary = it->path().filename().string().starts_with("ferli_tmp");
      if (extension == ".GOBD" && !temporary && it->is_regular_file(ignored)) found.push_back(it->path().string());
    }
    if (failed) {
      error = "cannot read " + ShownText(path) + ": " + failed.message();
      return {};
    }
    // Directory order is arbitrary; sorting makes the result repeatable. It also settles which of
    // two identical readouts Summarize counts, as the first one read wins.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// Each file is read, walked into totals of its own, checked and then folded into the festival's.
// Commissions and the order by device and time follow once all files are in, because both need the
// complete set.
Summary Summarize(const std::vector<std::string>& files, const Progress& progress) {
  Summary summary;
  ReadoutReader reader;
  ReadoutCopies copies;
  // Runs parallel to summary.readouts, one entry per readout counted, so both must be appended
  // together. Skipped files add to neither.
  std::vector<uint32_t> receiptCounts;
  std::size_t done = 0;
  for (const std::string& path : files) {
    std::string reason;
    std::string germanReason;
    std::string damage;
    std::string germanDamage;
    const std::string shown = ShownText(path);
    // An unreadable file leaves a finding but no ReadoutInfo, so ListItems will not try it.
    // Progress still advances here and for duplicates, so that done ends at the number of files.
    if (!reader.Read(path, reason, germanReason, damage, germanDamage)) {
      summary.findings.push_back({FindingKind::Damaged, 0, path, shown + ": not read: " + reason,
                                  Fill(ff::kNotRead, {{"path", shown}, {"reason", germanReason}})});
      if (progress) progress(++done, files.size());
      continue;
    }
    const ReadoutMemory memory = reader.Memory();
    // Must come before anything is added to the summary: a copy that got as far as the folding
    // would count its sales twice.
    if (const std::string* earlier = copies.EarlierCopy(path, reader.Fingerprint())) {
      const uint16_t device = memory.DeviceNumber();
      const std::string first = ShownText(*earlier);
      summary.findings.push_back(
          {FindingKind::Duplicate, device, path,
           DeviceText(device) + ": " + shown + " is the same readout as " + first + ": counted once",
           Fill(ff::kDuplicate, {{"device", GermanDeviceText(device)}, {"later", shown}, {"earlier", first}})});
      if (progress) progress(++done, files.size());
      continue;
    }
    ReadoutInfo info;
    info.path = path;
    info.device = memory.DeviceNumber();
    info.tenant = memory.Tenant();
    ReadoutTotals totals;
    JournalTally tally;
    uint32_t receipts = 0;
    // Cash movements widen the span as well as items. The dated flag stands in for a start value,
    // so a readout with neither stays undated and takes no part in the overlap check.
    auto note = [&](uint32_t time) {
      if (!info.dated || time < info.firstTime) info.firstTime = time;
      if (!info.dated || time > info.lastTime) info.lastTime = time;
      info.dated = true;
    };
    WalkJournal(
        memory, &tally,
        [&](const RawItem& item) {
          ++info.items;
          // Receipts are numbered from 1 without gaps, so the last number seen is also how many
          // there are.
          receipts = item.receipt;
          note(item.time);
          Add(totals.all, item);
          Add(totals.operators[SlotOf(item.operatorNumber)], item);
          if (item.article < kArticles) Add(totals.articles[2 * item.article + (item.combination ? 1 : 0)], item);
          // Articles outside the table have no counter to look up; they gather at index 0, which
          // lies outside the 1 to 256 of the real ones.
          Add(totals.theken[item.article < kArticles ? memory.Theke(item.article) : 0], item);
          Add(totals.DayOf(item.time), item);
          Add(totals.HourOf(item.time), item);
        },
        [&](const CashEvent& cash) {
          note(cash.time);
          Add(totals.all, cash);
          Add(totals.DayOf(cash.time), cash);
          Add(totals.HourOf(cash.time), cash);
        });
    if (!damage.empty()) {
      info.journalComplete = false;
      summary.findings.push_back(
          {FindingKind::Damaged, info.device, path,
           DeviceText(info.device) + ": " + shown + ": " + damage + "; its journal cannot be trusted",
           Fill(ff::kDamaged, {{"device", GermanDeviceText(info.device)}, {"path", shown}, {"damage", germanDamage}})});
    }
    // The check also runs on a damaged readout, so one file can leave both a Damaged and a Journal
    // finding.
    const CounterDifference difference = CheckCounters(memory, tally);
    if (difference.Found()) {
      info.journalComplete = false;
      summary.findings.push_back(
          {FindingKind::Journal, info.device, path,
           DeviceText(info.device) + ": the journal does not account for its counters: " + difference.english + " (" +
               shown + ")",
           Fill(ff::kJournalShort,
                {{"device", GermanDeviceText(info.device)}, {"difference", difference.german}, {"path", shown}})});
    }

    // Into the festival's totals.
    const uint16_t rate = memory.Commission();
    Fold(summary.festival, totals.all);
    Fold(summary.tenants[info.tenant], totals.all);
    // Keyed by tenant and device, so a register used by two tenants has two entries. With several
    // readouts the rate of the last one read stays.
    RegisterTotals& register_ = summary.registers[{info.tenant, info.device}];
    register_.tenant = info.tenant;
    register_.commissionRate = rate;
    ++register_.readouts;
    // Once false it stays false, whatever later readouts of the register bring.
    register_.journalComplete = register_.journalComplete && info.journalComplete;
    Fold(register_.totals, totals.all);
    for (unsigned o = 0; o < kOperatorSlots; ++o) {
      const Totals& of = totals.operators[o];
      // Cash movements carry no operator and are not added here, so no receipts means nothing was
      // booked and no entry is created.
      if (of.receipts == 0) continue;
      OperatorTotals& operator_ = summary.operators[{info.tenant, info.device, o}];
      operator_.name = OperatorNameOf(memory, o);
      operator_.commissionRate = rate;
      Fold(operator_.totals, of);
    }
    for (unsigned a = 0; a < 2 * kArticles; ++a) {
      if (totals.articles[a].receipts == 0) continue;
      // Undoes the index 2 * article + combination: 7 is article 3 as a combination. The key is
      // the name, so articles of the same name add up across registers even if their numbers
      // differ.
      Fold(summary.articles[memory.ArticleName(a / 2, a % 2 != 0)], totals.articles[a]);
    }
    for (unsigned t = 0; t < totals.theken.size(); ++t) {
      if (totals.theken[t].receipts != 0) Fold(summary.theken[t], totals.theken[t]);
    }
    for (const auto& [day, of] : totals.days) Fold(summary.days[day], of);
    for (const auto& [hour, of] : totals.hours) Fold(summary.hours[hour], of);
    receiptCounts.push_back(receipts);
    summary.readouts.push_back(std::move(info));
    if (progress) progress(++done, files.size());
  }

  // The operators' commission as the register's operator report computes it
  // on the goods value; the registers and tenants get the sum of theirs.
  for (auto& [key, operator_] : summary.operators) {
    const unsigned number = std::get<2>(key);
    // Only the numbered operators earn commission, and a value of zero or less, as when
    // cancellations outweigh sales, must not reach the unsigned conversion below.
    if (number >= op::kOperators || operator_.totals.goods <= 0) continue;
    // Capped at the largest 32-bit value, because a plain cast of a larger sum would wrap to a
    // small one.
    const uint32_t goods = static_cast<uint32_t>(std::min<int64_t>(operator_.totals.goods, UINT32_MAX));
    operator_.totals.commission = CommissionOf(goods, operator_.commissionRate);
    const std::string& tenant = std::get<0>(key);
    // Commission is computed per operator on the goods of all the register's readouts and only
    // then summed upward. Taken from a register's or tenant's total instead, it could round
    // differently.
    summary.registers[{tenant, std::get<1>(key)}].totals.commission += operator_.totals.commission;
    summary.tenants[tenant].commission += operator_.totals.commission;
    summary.festival.commission += operator_.totals.commission;
  }

  // Register by register, in time order; receipts numbered on across readouts.
  std::vector<std::size_t> order(summary.readouts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted rather than the readouts, so that order[k] still finds the matching entry
  // in receiptCounts. The path decides between equal start times.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ReadoutInfo& x = summary.readouts[a];
    const ReadoutInfo& y = summary.readouts[b];
    return std::tie(x.device, x.firstTime, x.path) < std::tie(y.device, y.firstTime, y.path);
  });
  std::vector<ReadoutInfo> sorted;
  uint32_t offset = 0;
  // A readout overlaps any earlier one of its device that ends after it
  // starts; the one that ends last is the one to name.
  const ReadoutInfo* latest = nullptr;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ReadoutInfo& info = summary.readouts[order[k]];
    // Receipt numbering and the overlap check start afresh with each device; the sort has put a
    // device's readouts next to each other.
    if (k > 0 && sorted.back().device != info.device) {
      offset = 0;
      latest = nullptr;
    }
    // Equal times count as overlap. With readouts of 10:00 to 14:00, 11:00 to 12:00 and 13:00 to
    // 15:00, the second and the third are both reported against the first. This is only a finding:
    // the items of both stay in the totals.
    if (latest != nullptr && info.dated && info.firstTime <= latest->lastTime) {
      const std::string from = DateText(info.firstTime) + " " + TimeText(info.firstTime);
      const std::string to = DateText(latest->lastTime) + " " + TimeText(latest->lastTime);
      const std::string earlier = ShownText(latest->path);
      const std::string later = ShownText(info.path);
      summary.findings.push_back({FindingKind::Overlap, info.device, info.path,
                                  DeviceText(info.device) + ": the readouts " + earlier + " and " + later +
                                      " overlap in time (" + from + " to " + to + ")",
                                  Fill(ff::kOverlap, {{"device", GermanDeviceText(info.device)},
                                                      {"earlier", earlier},
                                                      {"later", later},
                                                      {"from", from},
                                                      {"to", to}})});
    }
    // Points into summary.readouts, which stays unchanged until the loop is over; a pointer into
    // sorted would break when that vector grows. A readout that ends earlier does not replace a
    // longer one.
    if (info.dated && (latest == nullptr || info.lastTime > latest->lastTime)) latest = &info;
    sorted.push_back(info);
    // With 120 and 80 receipts in a device's first two readouts, the second starts after 120 and
    // the third after 200.
    sorted.back().receiptsBefore = offset;
    offset += receiptCounts[order[k]];
  }
  summary.readouts = std::move(sorted);
  bool dated = false;
  for (const ReadoutInfo& info : summary.readouts) {
    if (!info.dated) continue;
    // The first dated readout sets both ends, so that the initial values do not enter the minimum
    // or maximum.
    summary.firstTime = dated ? std::min(summary.firstTime, info.firstTime) : info.firstTime;
    summary.lastTime = dated ? std::max(summary.lastTime, info.lastTime) : info.lastTime;
    dated = true;
  }

  return summary;
}

// Reads the files again in the order Summarize left them, by device and time, and passes on one
// row per item. It needs a summary from Summarize, whose receiptsBefore it uses, and it may add
// findings to it.
void ListItems(Summary& summary, const ItemSink& onItem) {
  ReadoutReader reader;
  BookedItem row;
  for (std::size_t k = 0; k < summary.readouts.size(); ++k) {
    const ReadoutInfo& info = summary.readouts[k];
    std::string reason;
    std::string germanReason;
    std::string damage;
    std::string germanDamage;
    // The file may have gone since the first reading; its items are then missing from the list
    // although the totals contain them. Damage is not reported again, as Summarize has done so.
    if (!reader.Read(info.path, reason, germanReason, damage, germanDamage)) {
      const std::string shown = ShownText(info.path);
      summary.findings.push_back({FindingKind::Damaged, info.device, info.path, shown + ": not read again: " + reason,
                                  Fill(ff::kNotReadAgain, {{"path", shown}, {"reason", germanReason}})});
      continue;
    }
    const ReadoutMemory memory = reader.Memory();
    // Names and counters are fetched once per readout, with the same index as in the totals, so
    // that each item only picks from arrays.
    std::array<std::string, 2 * kArticles> names;
    std::array<unsigned, kArticles> theken{};
    for (unsigned a = 0; a < kArticles; ++a) {
      names[2 * a] = memory.ArticleName(a, false);
      names[2 * a + 1] = memory.ArticleName(a, true);
      theken[a] = memory.Theke(a);
    }
    std::array<std::string, kOperatorSlots> operators;
    for (unsigned o = 0; o < kOperatorSlots; ++o) operators[o] = OperatorNameOf(memory, o);
    // One row serves all items: device and tenant are set per readout, the other fields before
    // every call. The sink sees the row only until the next item overwrites it.
    row.device = info.device;
    row.tenant = info.tenant;
    WalkJournal(
        memory, nullptr,
        [&](const RawItem& item) {
          row.time = item.time;
          row.receipt = info.receiptsBefore + item.receipt;
          row.operatorNumber = item.operatorNumber;
          row.operatorName = operators[SlotOf(item.operatorNumber)];
          row.article =
              item.article < kArticles ? std::string_view(names[2 * item.article + (item.combination ? 1 : 0)]) : "";
          row.kind = item.kind;
          row.deposit = item.deposit;
          row.units = item.units;
          row.unitPrice = item.unitPrice;
          row.amount = item.amount;
          row.theke = item.article < kArticles ? theken[item.article] : 0;
          onItem(row);
        },
        [](const CashEvent&) {});
  }
}

// Breaks a time down only when it leaves the remembered day, as the items of a journal mostly stay
// within one. All other methods call this first and then read start_, valid_ and date_, so those
// always belong to the time just asked for.
void RegisterCalendar::Learn(uint32_t seconds) {
  const bool valid = seconds >= sys::kEarliestClock;
  // Times before the earliest clock do not use the shortcut, since start_ is 0 for them and marks
  // no real day.
  if (known_ && valid && valid_ && seconds >= start_ && seconds - start_ < 86400) return;
  uint8_t date[kBrokenDownTimeSize];
  DateFromSeconds(seconds, date);
  const uint32_t inDay = date[kTimeHour] * 3600u + date[kTimeMinute] * 60u + date[kTimeSecond];
  valid_ = valid;
  // Taking the seconds since midnight off the time gives the day's start: 01:00:05 takes off 3605.
  start_ = valid ? seconds - inDay : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", date[kTimeYear] + 1970u, unsigned{date[kTimeMonth]},
                unsigned{date[kTimeDay]});
  date_ = text;
  known_ = true;
}

uint32_t RegisterCalendar::DayStart(uint32_t seconds) {
  Learn(seconds);
  return start_;
}

uint32_t RegisterCalendar::HourStart(uint32_t seconds) {
  Learn(seconds);
  // Whole hours since midnight: 5000 seconds into the day gives 5000 / 3600 * 3600 = 3600, the
  // start of the second hour. Times before the earliest clock share the key 0.
  return valid_ ? start_ + (seconds - start_) / 3600 * 3600 : 0;
}

const std::string& RegisterCalendar::Date(uint32_t seconds) {
  Learn(seconds);
  return date_;
}

void RegisterCalendar::AppendTime(std::string& out, uint32_t seconds) {
  Learn(seconds);
  // Before the earliest clock the register's time is 00:00:00.
  const uint32_t inDay = valid_ ? seconds - start_ : 0;
  // Hours, minutes and seconds of the day: 3725 gives 1, 2 and 5, written as 01:02:05. Two digits
  // are enough, as inDay stays below 86400.
  const unsigned parts[] = {inDay / 3600, inDay / 60 % 60, inDay % 60};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out += ':';
    out += static_cast<char>('0' + parts[i] / 10);
    out += static_cast<char>('0' + parts[i] % 10);
  }
}

void AppendDecimalAmount(std::string& out, int64_t cents) {
  // Negated as an unsigned number, because the smallest int64_t has no positive counterpart and a
  // signed minus would overflow.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  // The sign is written on its own, or it would be lost for amounts under one unit: -5 has 0 whole
  // units and must read -0.05.
  if (cents < 0) out += '-';
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
  out.append(digits, end);
  out += '.';
  // Both digits are written separately to keep the leading zero: 1205 gives 12, then 0 and 5, so
  // 12.05.
  out += static_cast<char>('0' + magnitude % 100 / 10);
  out += static_cast<char>('0' + magnitude % 10);
}

// Works out the date afresh on each call, in the same form as RegisterCalendar::Date; the calendar
// spares that work where many times of one day follow each other.
std::string DateText(uint32_t seconds) {
  uint8_t date[kBrokenDownTimeSize];
  DateFromSeconds(seconds, date);
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", date[kTimeYear] + 1970u, unsigned{date[kTimeMonth]},
                unsigned{date[kTimeDay]});
  return text;
}

std::string TimeText(uint32_t seconds) {
  uint8_t date[kBrokenDownTimeSize];
  DateFromSeconds(seconds, date);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{date[kTimeHour]}, unsigned{date[kTimeMinute]},
                unsigned{date[kTimeSecond]});
  return text;
}

// Gives the same text as AppendDecimalAmount but as a new string; the two must agree.
std::string DecimalAmount(int64_t cents) {
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
  return text;
}

std::string EuroAmount(int64_t cents) {
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string units = std::to_string(magnitude / 100);
  // Puts in the dots from the right, so positions further left stay correct: 1234567 becomes
  // 1234.567 and then 1.234.567. Up to three digits the loop does not run.
  for (std::size_t at = units.size(); at > 3; at -= 3) units.insert(at - 3, ".");
  char cents2[8];
  std::snprintf(cents2, sizeof cents2, ",%02llu", static_cast<unsigned long long>(magnitude % 100));
  // The escaped bytes are the euro sign in UTF-8, so the result does not depend on the encoding of
  // the source. 123456789 gives 1.234.567,89 and the sign.
  return (cents < 0 ? "-" : "") + units + cents2 + " \xE2\x82\xAC";
}

}  // namespace ferli::report
