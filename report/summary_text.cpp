// SPDX-License-Identifier: GPL-3.0-or-later
// The flat table as CSV and the totals as text tables.
#include <algorithm>

#include "summary_formats.h"

namespace ferli::report {

const char* const kCsvHeader =
    "device,tenant,date,time,receipt,operator,operator_name,article,kind,units,unit_price,amount,theke\r\n";

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void AppendCsvItem(std::string& out, const BookedItem& item) {
  out += std::to_string(item.device);
  out += ',';
  out += CsvField(item.tenant);
  out += ',';
  out += DateText(item.time);
  out += ',';
  out += TimeText(item.time);
  out += ',';
  out += std::to_string(item.receipt);
  out += ',';
  out += std::to_string(item.operatorNumber);
  out += ',';
  out += CsvField(item.operatorName);
  out += ',';
  out += CsvField(item.article);
  out += ',';
  out += KindName(item.kind);
  out += ',';
  out += std::to_string(item.units);
  out += ',';
  out += DecimalAmount(item.unitPrice);
  out += ',';
  out += DecimalAmount(item.amount);
  out += ',';
  out += std::to_string(item.theke);
  out += "\r\n";
}

namespace {

const char* FindingWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::Journal: return "journal";
    case FindingKind::Overlap: return "overlap";
    case FindingKind::Damaged: return "damaged";
  }
  return "journal";
}

// Characters of a UTF-8 text, for lining up columns.
std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Amount(int64_t cents) {
  std::string text = EuroAmount(cents);
  return text.substr(0, text.size() - 4);  // without " €"
}

// A text table: the first column left-aligned, the others right-aligned.
class Table {
 public:
  explicit Table(std::vector<std::string> heading) { rows_.push_back(std::move(heading)); }
  void Row(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void AppendTo(std::string& out, const std::string& title) const {
    out += title + "\n";
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      widths.resize(std::max(widths.size(), row.size()));
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    }
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string pad(widths[c] - Width(row[c]), ' ');
        if (c > 0) line += "  ";
        line += c < leftColumns_ ? row[c] + pad : pad + row[c];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    out += "\n";
  }
  void LeftColumns(std::size_t count) { leftColumns_ = count; }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::size_t leftColumns_ = 1;
};

std::vector<std::string> Figures(const Totals& t) {
  return {std::to_string(t.units),
          Amount(t.goods),
          Amount(t.deposit),
          Amount(t.cancellations),
          std::to_string(t.freeUnits),
          std::to_string(t.receipts),
          Amount(static_cast<int64_t>(t.cashIn)),
          Amount(static_cast<int64_t>(t.cashOut))};
}

std::vector<std::string> Heading(std::vector<std::string> first) {
  for (const char* name : {"Stück", "Waren", "Pfand", "Storno", "Gratis", "Bons", "Einlage", "Entnahme"}) {
    first.push_back(name);
  }
  return first;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

std::string TenantName(const std::string& tenant) { return tenant.empty() ? "(ohne Mietertext)" : tenant; }

}  // namespace

void AppendCsvFindings(std::string& out, const Summary& summary) {
  for (const Finding& finding : summary.findings) {
    out += std::to_string(finding.device) + ",,,,,,," + CsvField(finding.text) + "," + FindingWord(finding.kind) +
           ",,,,\r\n";
  }
}

std::string SummaryText(const Summary& summary) {
  std::string out = "FESTIVALAUSWERTUNG\n";
  if (summary.festival.receipts > 0 || summary.firstTime != 0) {
    out += "Zeitraum: " + DateText(summary.firstTime) + " " + TimeText(summary.firstTime) + " bis " +
           DateText(summary.lastTime) + " " + TimeText(summary.lastTime) + "\n";
  }
  out += "Kassenabzüge: " + std::to_string(summary.readouts.size()) +
         ", Kassen: " + std::to_string(summary.registers.size()) +
         ", Bons: " + std::to_string(summary.festival.receipts) + "\n";
  out += "Umsatz: " + Amount(summary.festival.Sales()) + " (Waren " + Amount(summary.festival.goods) + ", Pfand " +
         Amount(summary.festival.deposit) + "), Provision " + Amount(summary.festival.commission) + "\n\n";
  if (!summary.findings.empty()) {
    out += "PRÜFUNGEN\n";
    for (const Finding& finding : summary.findings) out += "! " + finding.text + "\n";
    out += "\n";
  }

  {
    auto heading = Heading({"Mieter"});
    heading.push_back("Provision");
    heading.push_back("Verbleib");
    Table withCommission(heading);
    for (const auto& [tenant, t] : summary.tenants) {
      withCommission.Row(
          Joined({TenantName(tenant)}, Joined(Figures(t), {Amount(t.commission), Amount(t.Remainder())})));
    }
    withCommission.Row(Joined({"GESAMT"}, Joined(Figures(summary.festival), {Amount(summary.festival.commission),
                                                                             Amount(summary.festival.Remainder())})));
    withCommission.AppendTo(out, "MIETER");
  }

  Table registers(Heading({"Kasse", "Mieter", "Abzüge", "Journal"}));
  registers.LeftColumns(2);
  for (const auto& [key, r] : summary.registers) {
    registers.Row(Joined({std::to_string(key.second), TenantName(r.tenant), std::to_string(r.readouts),
                          r.journalComplete ? "ok" : "JOURNAL UNVOLLSTÄNDIG"},
                         Figures(r.totals)));
  }
  registers.AppendTo(out, "KASSEN");

  Table operators({"Kasse", "Nr.", "Bediener", "Stück", "Waren", "Pfand", "Satz", "Provision", "Verbleib", "Bons"});
  for (const auto& [key, o] : summary.operators) {
    const uint16_t rate = o.commissionRate;
    char rateText[16];
    std::snprintf(rateText, sizeof rateText, "%u,%02u %%", rate / 100u, rate % 100u);
    operators.Row({std::to_string(std::get<1>(key)), std::to_string(std::get<2>(key)), o.name,
                   std::to_string(o.totals.units + o.totals.freeUnits), Amount(o.totals.goods),
                   Amount(o.totals.deposit), rateText, Amount(o.totals.commission), Amount(o.totals.Remainder()),
                   std::to_string(o.totals.receipts)});
  }
  operators.AppendTo(out, "BEDIENER");

  Table articles(Heading({"Artikel"}));
  for (const auto& [name, t] : summary.articles) articles.Row(Joined({name}, Figures(t)));
  articles.AppendTo(out, "ARTIKEL");

  Table theken(Heading({"Theke"}));
  for (const auto& [theke, t] : summary.theken) theken.Row(Joined({std::to_string(theke)}, Figures(t)));
  theken.AppendTo(out, "THEKEN");

  Table days(Heading({"Tag"}));
  for (const auto& [day, t] : summary.days) days.Row(Joined({DateText(day)}, Figures(t)));
  days.AppendTo(out, "TAGE");

  Table hours(Heading({"Stunde"}));
  for (const auto& [hour, t] : summary.hours) {
    hours.Row(Joined({DateText(hour) + " " + TimeText(hour).substr(0, 2) + " Uhr"}, Figures(t)));
  }
  hours.AppendTo(out, "STUNDEN");
  return out;
}

}  // namespace ferli::report
