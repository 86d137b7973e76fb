// SPDX-License-Identifier: GPL-3.0-or-later
// The flat table as CSV and the totals as text tables.
#include <algorithm>
#include <charconv>

#include "fill.h"
#include "program_texts.h"
#include "summary_formats.h"

namespace ferli::report {

// These 13 columns fix the order for the whole CSV. AppendCsvItem writes its fields in this order
// and AppendCsvFindings counts its commas by it, so a column added or moved here has to change in
// both.
const char* const kCsvHeader =
    "device,tenant,date,time,receipt,operator,operator_name,article,kind,units,unit_price,amount,theke\r\n";

// Returns the text unchanged if it holds no comma, quote, CR or LF. Otherwise it wraps the text in
// quotes and doubles the inner ones, so a"b becomes "a""b". An empty text stays an empty field
// without quotes.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

namespace {

// Formats into a stack buffer, so a number needs no temporary string. The largest uint64_t has 20
// digits, so the conversion fits into 24 bytes and its error code need not be looked at.
void AppendNumber(std::string& out, uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Appends text as a field, quoted where RFC 4180 asks for it.
void AppendField(std::string& out, std::string_view text) {
  // A text without special characters is appended directly, and the copy into a std::string is
  // made just when one turns up. The characters tested here must stay the same as in CsvField.
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') {
      out += CsvField(std::string(text));
      return;
    }
  }
  out += text;
}

// Register times in the order of a journal share their day.
thread_local RegisterCalendar csvCalendar;

}  // namespace

// Writes 13 fields and 12 commas. Tenant, operator name and article go through AppendField; the
// other fields go out unquoted, so what their helpers produce must not contain a comma.
void AppendCsvItem(std::string& out, const BookedItem& item) {
  AppendNumber(out, item.device);
  out += ',';
  AppendField(out, item.tenant);
  out += ',';
  // The date and the time below come from the same thread-local calendar, so threads that write
  // CSV at the same time do not share its state.
  out += csvCalendar.Date(item.time);
  out += ',';
  csvCalendar.AppendTime(out, item.time);
  out += ',';
  AppendNumber(out, item.receipt);
  out += ',';
  AppendNumber(out, item.operatorNumber);
  out += ',';
  AppendField(out, item.operatorName);
  out += ',';
  AppendField(out, item.article);
  out += ',';
  out += KindName(item.kind);
  out += ',';
  AppendNumber(out, item.units);
  out += ',';
  AppendDecimalAmount(out, item.unitPrice);
  out += ',';
  AppendDecimalAmount(out, item.amount);
  out += ',';
  AppendNumber(out, item.theke);
  out += "\r\n";
}

namespace {

const char* FindingWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::Journal: return "journal";
    case FindingKind::Overlap: return "overlap";
    case FindingKind::Damaged: return "damaged";
    case FindingKind::Duplicate: return "duplicate";
  }
  // Reached just for a value outside the four cases. AppendCsvFindings appends the result to a
  // string, so a null pointer would not do here.
  return "journal";
}

// Characters of a UTF-8 text, for lining up columns.
std::size_t Width(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "Stück" has 6 bytes, two of
  // them for the ü, and yields 5.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Amount(int64_t cents) {
  std::string text = EuroAmount(cents);
  // The space takes one byte and the euro sign three in UTF-8, hence 4. This relies on EuroAmount
  // ending in exactly that suffix; if the suffix changes, so must the count.
  return text.substr(0, text.size() - 4);  // without " €"
}

// The eight cells must stand in the order of the names in fs::kFigures, which Heading puts above
// them. The flag true makes SummaryText align a cell to the right.
std::vector<TableCell> Figures(const Totals& t) {
  return {{std::to_string(t.units), true},
          {Amount(t.goods), true},
          {Amount(t.deposit), true},
          {Amount(t.cancellations), true},
          {std::to_string(t.freeUnits), true},
          {std::to_string(t.receipts), true},
          {Amount(static_cast<int64_t>(t.cashIn)), true},
          {Amount(static_cast<int64_t>(t.cashOut)), true}};
}

namespace fs = texts::festival_summary;
using texts::Fill;

// Puts the figure names behind the leading columns. Rows of such a table need as many leading
// cells as first has names, followed by the cells from Figures.
std::vector<std::string> Heading(std::vector<std::string> first) {
  for (const std::string_view name : fs::kFigures) first.emplace_back(name);
  return first;
}

template <std::size_t N>
std::vector<std::string> Columns(const std::array<std::string_view, N>& names) {
  return {names.begin(), names.end()};
}

// Takes first by value and extends that copy, so calls can be nested: the tenant rows join name,
// figures and the two closing amounts this way.
std::vector<TableCell> Joined(std::vector<TableCell> first, const std::vector<TableCell>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TableCell Number(const std::string& text) { return {text, true}; }

// Replaces the empty name for display; the key in the summary stays empty.
std::string TenantName(const std::string& tenant) { return tenant.empty() ? std::string(fs::kNoTenantText) : tenant; }

}  // namespace

void AppendCsvFindings(std::string& out, const Summary& summary) {
  for (const Finding& finding : summary.findings) {
    // The device is field 1 and seven commas lead to field 8, the article column, which carries
    // the finding's text. The word for the kind goes into field 9, and four commas leave fields 10
    // to 13 empty, so the line has as many fields as an item's.
    out += std::to_string(finding.device) + ",,,,,,," + CsvField(finding.text) + "," + FindingWord(finding.kind) +
           ",,,,\r\n";
  }
}

std::vector<std::string> SummaryHeadlines(const Summary& summary) {
  std::vector<std::string> lines;
  // The period is left out when there are no receipts and the first time is zero. Either one alone
  // is enough to show it.
  if (summary.festival.receipts > 0 || summary.firstTime != 0) {
    lines.push_back(Fill(fs::kPeriod, {{"from", DateText(summary.firstTime) + " " + TimeText(summary.firstTime)},
                                       {"to", DateText(summary.lastTime) + " " + TimeText(summary.lastTime)}}));
  }
  lines.push_back(Fill(fs::kCounts, {{"readouts", std::to_string(summary.readouts.size())},
                                     {"registers", std::to_string(summary.registers.size())},
                                     {"receipts", std::to_string(summary.festival.receipts)}}));
  lines.push_back(Fill(fs::kSales, {{"sales", Amount(summary.festival.Sales())},
                                    {"goods", Amount(summary.festival.goods)},
                                    {"deposit", Amount(summary.festival.deposit)},
                                    {"commission", Amount(summary.festival.commission)}}));
  return lines;
}

std::vector<SummaryTable> SummaryTables(const Summary& summary) {
  std::vector<SummaryTable> tables;
  const Totals& f = summary.festival;

  SummaryTable tenants{std::string(fs::kTenants), Heading({std::string(fs::kTenant)}), {}};
  // Commission and remainder follow the figures, in the same order as the rows below append them.
  tenants.columns.emplace_back(fs::kCommission);
  tenants.columns.emplace_back(fs::kRemainder);
  for (const auto& [tenant, t] : summary.tenants) {
    const bool complete = summary.TenantJournalComplete(tenant);
    // The third value marks a tenant whose journal is incomplete. SummaryText does not read it.
    tenants.rows.push_back(Joined({{TenantName(tenant), false, !complete}},
                                  Joined(Figures(t), {Number(Amount(t.commission)), Number(Amount(t.Remainder()))})));
  }
  // The total is taken from the festival's own totals, not added up from the rows above. It also
  // gives this table a row when there are no tenants.
  tenants.rows.push_back(Joined({{std::string(fs::kTotal)}},
                                Joined(Figures(f), {Number(Amount(f.commission)), Number(Amount(f.Remainder()))})));
  tables.push_back(std::move(tenants));

  SummaryTable registers{std::string(fs::kRegisters), Heading(Columns(fs::kRegisterColumns)), {}};
  registers.columns.emplace_back(fs::kCommission);
  for (const auto& [key, r] : summary.registers) {
    // Four leading cells come before the figures, so fs::kRegisterColumns must name four columns
    // in this order.
    registers.rows.push_back(Joined(
        {Number(std::to_string(key.second)),
         {TenantName(r.tenant)},
         Number(std::to_string(r.readouts)),
         {std::string(r.journalComplete ? fs::kJournalComplete : fs::kJournalIncomplete), false, !r.journalComplete}},
        Joined(Figures(r.totals), {Number(Amount(r.totals.commission))})));
  }
  tables.push_back(std::move(registers));

  SummaryTable operators{std::string(fs::kOperators), Columns(fs::kOperatorColumns), {}};
  for (const auto& [key, o] : summary.operators) {
    const uint16_t rate = o.commissionRate;
    char rateText[16];
    // The rate is in hundredths of a percent: 1250 gives "12,50 %" and 705 gives "7,05 %", where
    // %02u keeps the zero. The largest uint16_t gives "655,35 %", which fits the buffer.
    std::snprintf(rateText, sizeof rateText, "%u,%02u %%", rate / 100u, rate % 100u);
    // These twelve cells are listed by hand because their order differs from Figures: free units
    // follow units, and the rate stands before the commission. They must match
    // fs::kOperatorColumns.
    operators.rows.push_back({{TenantName(std::get<0>(key))},
                              Number(std::to_string(std::get<1>(key))),
                              Number(std::to_string(std::get<2>(key))),
                              {o.name},
                              Number(std::to_string(o.totals.units)),
                              Number(std::to_string(o.totals.freeUnits)),
                              Number(Amount(o.totals.goods)),
                              Number(Amount(o.totals.deposit)),
                              Number(rateText),
                              Number(Amount(o.totals.commission)),
                              Number(Amount(o.totals.Remainder())),
                              Number(std::to_string(o.totals.receipts))});
  }
  tables.push_back(std::move(operators));

  SummaryTable articles{std::string(fs::kArticles), Heading({std::string(fs::kArticle)}), {}};
  for (const auto& [name, t] : summary.articles) articles.rows.push_back(Joined({{name}}, Figures(t)));
  tables.push_back(std::move(articles));

  SummaryTable theken{std::string(fs::kTheken), Heading({std::string(fs::kTheke)}), {}};
  for (const auto& [theke, t] : summary.theken) theken.rows.push_back(Joined({{std::to_string(theke)}}, Figures(t)));
  tables.push_back(std::move(theken));

  SummaryTable days{std::string(fs::kDays), Heading({std::string(fs::kDay)}), {}};
  for (const auto& [day, t] : summary.days) days.rows.push_back(Joined({{DateText(day)}}, Figures(t)));
  tables.push_back(std::move(days));

  SummaryTable hours{std::string(fs::kHours), Heading({std::string(fs::kHourColumn)}), {}};
  for (const auto& [hour, t] : summary.hours) {
    // The key is a point in time, from which the date and the first two characters of the time are
    // shown.
    hours.rows.push_back(
        Joined({{Fill(fs::kHour, {{"day", DateText(hour)}, {"hour", TimeText(hour).substr(0, 2)}})}}, Figures(t)));
  }
  tables.push_back(std::move(hours));
  return tables;
}

std::string SummaryText(const Summary& summary) {
  std::string out = std::string(fs::kTitle) + "\n";
  for (const std::string& line : SummaryHeadlines(summary)) out += line + "\n";
  out += "\n";
  // Without findings the section is dropped with its title, whereas a table without rows still
  // prints its title and heading.
  if (!summary.findings.empty()) {
    out += std::string(fs::kChecks) + "\n";
    for (const Finding& finding : summary.findings) out += "! " + finding.german + "\n";
    out += "\n";
  }
  for (const SummaryTable& table : SummaryTables(summary)) {
    std::string title = table.title;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of an umlaut can be where char is signed.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += title + "\n";
    std::vector<std::size_t> widths(table.columns.size(), 0);
    // The widths start from the headings and grow over the rows. This has to be finished before
    // the first line is printed.
    for (std::size_t c = 0; c < table.columns.size(); ++c) widths[c] = Width(table.columns[c]);
    for (const auto& row : table.rows) {
      for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
        widths[c] = std::max(widths[c], Width(row[c].text));
    }
    auto line = [&](const std::vector<TableCell>& cells) {
      std::string text;
      for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        // The subtraction is unsigned. It cannot wrap because the heading and all rows were
        // measured above with the same Width.
        const std::string pad(widths[c] - Width(cells[c].text), ' ');
        if (c > 0) text += "  ";
        text += cells[c].number ? pad + cells[c].text : cells[c].text + pad;
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out += text + "\n";
    };
    std::vector<TableCell> heading;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // A heading takes its alignment from the first row's cell in that column, so it stands above
      // its numbers. Without rows it is aligned to the left.
      heading.push_back({table.columns[c], !table.rows.empty() && c < table.rows[0].size() && table.rows[0][c].number});
    }
    line(heading);
    for (const auto& row : table.rows) line(row);
    out += "\n";
  }
  return out;
}

}  // namespace ferli::report
