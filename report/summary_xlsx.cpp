// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary as a workbook, written with libxlsxwriter in constant
// memory: every sheet's rows go out in order.
#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "program_texts.h"
#include "register_time.h"
#include "summary_formats.h"

namespace ferli::report {

namespace {

// WriteXlsx uses this limit twice, to work out how many booking sheets to create and to decide
// when to move on to the next one. Both places have to agree.
constexpr lxw_row_t kRowsPerSheet = 1048575;  // a sheet's rows below its header

// The workbook owns the formats these pointers refer to, and workbook_close frees them. Sheets
// keep a reference to this struct, so it has to outlive them.
struct Formats {
  lxw_format* header = nullptr;
  lxw_format* euro = nullptr;
  lxw_format* date = nullptr;
  lxw_format* time = nullptr;
  lxw_format* hour = nullptr;
  lxw_format* percent = nullptr;
  lxw_format* mark = nullptr;
  lxw_format* title = nullptr;
};

// Breaks the seconds down once and copies just the parts asked for. The others stay zero from the
// initialisation.
lxw_datetime DateTimeOf(uint32_t seconds, bool withDate, bool withTime) {
  uint8_t date[kBrokenDownTimeSize];
  DateFromSeconds(seconds, date);
  lxw_datetime value{};
  if (withDate) {
    // The year byte counts from 1970, so 54 stands for 2024.
    value.year = date[kTimeYear] + 1970;
    value.month = date[kTimeMonth];
    value.day = date[kTimeDay];
  }
  // With a time but no date the year stays 0, which libxlsxwriter takes as a plain time of day.
  if (withTime) {
    value.hour = date[kTimeHour];
    value.min = date[kTimeMinute];
    value.sec = date[kTimeSecond];
  }
  return value;
}

// Amounts stay whole cents up to this point and become a double just for the cell: 1250 gives
// 12.5.
double Euro(int64_t cents) { return static_cast<double>(cents) / 100.0; }

// A sheet whose rows are written one after the other below a frozen header
// with an autofilter.
class Sheet {
 public:
  Sheet(lxw_worksheet* sheet, const Formats& formats) : sheet_(sheet), formats_(formats) {}

  // Fills row 0 and remembers the number of columns for Finish. It must run before the first
  // NewRow, because in constant memory mode a row cannot be reached again once a later one has
  // begun.
  void Header(const std::vector<std::pair<const char*, double>>& columns) {
    columns_ = static_cast<lxw_col_t>(columns.size());
    for (lxw_col_t c = 0; c < columns_; ++c) {
      worksheet_set_column(sheet_, c, c, columns[c].second, nullptr);
      worksheet_write_string(sheet_, 0, c, columns[c].first, formats_.header);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
  }
  // Counts up before returning, so the first data row is 1, right below the header. It also sends
  // the column back to 0; the cell methods then fill the row from left to right in the order of
  // the header.
  lxw_row_t NewRow() {
    col_ = 0;
    return ++row_;
  }
  // The column moves on whatever the text is, so an empty text still takes up its place and the
  // cells after it stay under their headers.
  void Text(const std::string& text, lxw_format* format = nullptr) {
    worksheet_write_string(sheet_, row_, col_++, text.c_str(), format);
  }
  void Number(double value, lxw_format* format = nullptr) {
    worksheet_write_number(sheet_, row_, col_++, value, format);
  }
  void Money(int64_t cents) { Number(Euro(cents), formats_.euro); }
  // Writes a real date value rather than text; which part of it is seen depends on the format
  // passed along.
  void When(uint32_t seconds, bool withDate, bool withTime, lxw_format* format) {
    lxw_datetime value = DateTimeOf(seconds, withDate, withTime);
    worksheet_write_datetime(sheet_, row_, col_++, &value, format);
  }
  void Finish() {
    // The filter runs from the header to the last row written, so Finish belongs after the last
    // NewRow. Without the check, a sheet with no header would wrap columns_ - 1 round to the
    // largest column number.
    if (columns_ > 0) worksheet_autofilter(sheet_, 0, 0, row_, static_cast<lxw_col_t>(columns_ - 1));
  }
  lxw_row_t Rows() const { return row_; }

 private:
  lxw_worksheet* sheet_;
  const Formats& formats_;
  lxw_row_t row_ = 0;
  lxw_col_t col_ = 0;
  lxw_col_t columns_ = 0;
};

// Titles and widths for the eight cells that Figures writes. The order here and there must stay
// the same.
const std::vector<std::pair<const char*, double>> kFigureColumns = {{"Stück", 9},    {"Waren", 13},   {"Pfand", 12},
                                                                    {"Storno", 11},  {"Gratis", 8},   {"Bons", 8},
                                                                    {"Einlage", 11}, {"Entnahme", 11}};

// Builds a header list from leading and following columns. Nested calls put further columns behind
// the figures.
std::vector<std::pair<const char*, double>> Columns(std::vector<std::pair<const char*, double>> first,
                                                    const std::vector<std::pair<const char*, double>>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Writes into the sheet's current row from its current column on, so the caller first calls NewRow
// and writes the leading cells.
void Figures(Sheet& sheet, const Totals& t) {
  sheet.Number(static_cast<double>(t.units));
  sheet.Money(t.goods);
  sheet.Money(t.deposit);
  sheet.Money(t.cancellations);
  sheet.Number(static_cast<double>(t.freeUnits));
  sheet.Number(static_cast<double>(t.receipts));
  sheet.Money(static_cast<int64_t>(t.cashIn));
  sheet.Money(static_cast<int64_t>(t.cashOut));
}

std::string TenantName(const std::string& tenant) {
  return tenant.empty() ? std::string(texts::festival_summary::kNoTenantText) : tenant;
}

// The 13 columns of a booking, in the order in which the ListItems callback in WriteXlsx writes
// its cells.
const std::vector<std::pair<const char*, double>> kItemColumns = {
    {"Kasse", 8},    {"Mieter", 24},  {"Datum", 11}, {"Uhrzeit", 9},      {"Bon", 8},     {"Bediener", 9}, {"Name", 15},
    {"Artikel", 24}, {"Vorgang", 13}, {"Stück", 7},  {"Einzelpreis", 12}, {"Betrag", 12}, {"Theke", 7}};

}  // namespace

bool WriteXlsx(const std::string& path, Summary& summary, std::string& error) {
  lxw_workbook_options options{};
  // In this mode libxlsxwriter keeps just the current row of a sheet in memory and writes it out
  // when a later row begins. Rows must therefore go from top to bottom within a sheet, while
  // different sheets may be filled in turn.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (book == nullptr) {
    error = "the workbook cannot be created";
    return false;
  }
  Formats formats;
  formats.header = workbook_add_format(book);
  format_set_bold(formats.header);
  format_set_bg_color(formats.header, 0xDDE5F0);
  formats.euro = workbook_add_format(book);
  format_set_num_format(formats.euro, "#,##0.00 \"€\";-#,##0.00 \"€\"");
  formats.date = workbook_add_format(book);
  format_set_num_format(formats.date, "yyyy-mm-dd");
  formats.time = workbook_add_format(book);
  format_set_num_format(formats.time, "hh:mm:ss");
  formats.hour = workbook_add_format(book);
  format_set_num_format(formats.hour, "yyyy-mm-dd hh:00");
  formats.percent = workbook_add_format(book);
  format_set_num_format(formats.percent, "0.00%");
  formats.mark = workbook_add_format(book);
  format_set_bold(formats.mark);
  format_set_font_color(formats.mark, LXW_COLOR_RED);
  formats.title = workbook_add_format(book);
  format_set_bold(formats.title);
  format_set_font_size(formats.title, 14);

  std::size_t items = 0;
  for (const ReadoutInfo& readout : summary.readouts) items += readout.items;
  // Rounds up: 1048575 items need one sheet, 1048576 need two. With no items there is still one
  // sheet, which then has just its header.
  const std::size_t itemSheets = items == 0 ? 1 : (items + kRowsPerSheet - 1) / kRowsPerSheet;

  // Tabs appear in the order in which the sheets are added. That is why the items are counted
  // beforehand: the booking sheets stand second although they are filled last.
  lxw_worksheet* overview = workbook_add_worksheet(book, "Übersicht");
  std::vector<lxw_worksheet*> itemSheetList;
  for (std::size_t s = 0; s < itemSheets; ++s) {
    // The first sheet has no number, so the second is called "Buchungen 2".
    const std::string name = s == 0 ? "Buchungen" : "Buchungen " + std::to_string(s + 1);
    itemSheetList.push_back(workbook_add_worksheet(book, name.c_str()));
  }
  Sheet tenants(workbook_add_worksheet(book, "Mieter"), formats);
  Sheet registers(workbook_add_worksheet(book, "Kassen"), formats);
  Sheet operators(workbook_add_worksheet(book, "Bediener"), formats);
  Sheet articles(workbook_add_worksheet(book, "Artikel"), formats);
  Sheet theken(workbook_add_worksheet(book, "Theken"), formats);
  Sheet hours(workbook_add_worksheet(book, "Stunden"), formats);

  // Übersicht: the festival's figures, the days, the findings.
  {
    worksheet_set_column(overview, 0, 0, 28, nullptr);
    worksheet_set_column(overview, 1, 1, 16, nullptr);
    lxw_row_t row = 0;
    worksheet_write_string(overview, row++, 0, "Festivalauswertung", formats.title);
    // Label and value share a row, and the row moves on with the value. This sheet is written
    // directly, without the Sheet class, as it has no single table with a header and filter.
    auto line = [&](const char* label, double value, lxw_format* format) {
      worksheet_write_string(overview, row, 0, label, nullptr);
      worksheet_write_number(overview, row++, 1, value, format);
    };
    // The same condition as in SummaryHeadlines, so text and workbook show or leave out the period
    // together.
    if (summary.firstTime != 0 || summary.festival.receipts != 0) {
      lxw_datetime from = DateTimeOf(summary.firstTime, true, true);
      lxw_datetime to = DateTimeOf(summary.lastTime, true, true);
      lxw_format* stamp = workbook_add_format(book);
      format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
      worksheet_write_string(overview, row, 0, "Von", nullptr);
      worksheet_write_datetime(overview, row++, 1, &from, stamp);
      worksheet_write_string(overview, row, 0, "Bis", nullptr);
      worksheet_write_datetime(overview, row++, 1, &to, stamp);
    }
    const Totals& f = summary.festival;
    line("Kassenabzüge", static_cast<double>(summary.readouts.size()), nullptr);
    line("Kassen", static_cast<double>(summary.registers.size()), nullptr);
    line("Bons", static_cast<double>(f.receipts), nullptr);
    line("Stück", static_cast<double>(f.units), nullptr);
    line("Umsatz", Euro(f.Sales()), formats.euro);
    line("Waren", Euro(f.goods), formats.euro);
    line("Pfand", Euro(f.deposit), formats.euro);
    line("Provision", Euro(f.commission), formats.euro);
    line("Verbleib", Euro(f.Remainder()), formats.euro);
    line("Storno", Euro(f.cancellations), formats.euro);
    line("Gratis (Stück)", static_cast<double>(f.freeUnits), nullptr);
    line("Einlage", Euro(static_cast<int64_t>(f.cashIn)), formats.euro);
    line("Entnahme", Euro(static_cast<int64_t>(f.cashOut)), formats.euro);
    ++row;
    worksheet_write_string(overview, row++, 0, "Tag", formats.header);
    // The days have no sheet of their own here; they are listed with their sales below the
    // festival's figures.
    for (const auto& [day, t] : summary.days) {
      lxw_datetime date = DateTimeOf(day, true, false);
      worksheet_write_datetime(overview, row, 0, &date, formats.date);
      worksheet_write_number(overview, row++, 1, Euro(t.Sales()), formats.euro);
    }
    ++row;
    // The heading is written in either case, so a summary without findings says so.
    worksheet_write_string(overview, row++, 0, summary.findings.empty() ? "Prüfungen: keine Befunde" : "Prüfungen",
                           formats.header);
    for (const Finding& finding : summary.findings) {
      worksheet_write_string(overview, row++, 0, finding.german.c_str(), formats.mark);
    }
  }

  // The inner call puts commission and remainder behind the figures, and the outer one puts the
  // tenant in front. The rows below write their cells in that order, without a closing total row.
  tenants.Header(Columns({{"Mieter", 28}}, Columns(kFigureColumns, {{"Provision", 12}, {"Verbleib", 13}})));
  for (const auto& [tenant, t] : summary.tenants) {
    tenants.NewRow();
    tenants.Text(TenantName(tenant));
    Figures(tenants, t);
    tenants.Money(t.commission);
    tenants.Money(t.Remainder());
  }
  tenants.Finish();

  registers.Header(Columns({{"Kasse", 8}, {"Mieter", 28}, {"Abzüge", 8}, {"Journal", 16}},
                           Columns(kFigureColumns, {{"Provisionssatz", 14}, {"Provision", 12}})));
  for (const auto& [key, r] : summary.registers) {
    registers.NewRow();
    registers.Number(key.second);
    registers.Text(TenantName(r.tenant));
    registers.Number(r.readouts);
    // The format is passed just for an incomplete journal, so that cell stands out in bold red.
    if (r.journalComplete) {
      registers.Text("vollständig");
    } else {
      registers.Text("UNVOLLSTÄNDIG", formats.mark);
    }
    Figures(registers, r.totals);
    // The rate is in hundredths of a percent while a percent format expects a fraction: 1250
    // becomes 0.125 and is shown as 12.50%.
    registers.Number(r.commissionRate / 10000.0, formats.percent);
    registers.Money(r.totals.commission);
  }
  registers.Finish();

  operators.Header({{"Mieter", 24},
                    {"Kasse", 8},
                    {"Bediener", 9},
                    {"Name", 16},
                    {"Stück", 8},
                    {"Gratis", 8},
                    {"Waren", 13},
                    {"Pfand", 12},
                    {"Storno", 11},
                    {"Bons", 8},
                    {"Provisionssatz", 14},
                    {"Provision", 12},
                    {"Verbleib", 13}});
  // The key holds tenant, register and operator, so an operator number used at two registers gets
  // two rows. The cells are written one by one because this header has its own column order.
  for (const auto& [key, o] : summary.operators) {
    operators.NewRow();
    operators.Text(TenantName(std::get<0>(key)));
    operators.Number(std::get<1>(key));
    operators.Number(std::get<2>(key));
    operators.Text(o.name);
    operators.Number(static_cast<double>(o.totals.units));
    operators.Number(static_cast<double>(o.totals.freeUnits));
    operators.Money(o.totals.goods);
    operators.Money(o.totals.deposit);
    operators.Money(o.totals.cancellations);
    operators.Number(static_cast<double>(o.totals.receipts));
    operators.Number(o.commissionRate / 10000.0, formats.percent);
    operators.Money(o.totals.commission);
    operators.Money(o.totals.Remainder());
  }
  operators.Finish();

  articles.Header(Columns({{"Artikel", 28}}, kFigureColumns));
  for (const auto& [name, t] : summary.articles) {
    articles.NewRow();
    articles.Text(name);
    Figures(articles, t);
  }
  articles.Finish();

  theken.Header(Columns({{"Theke", 8}}, kFigureColumns));
  for (const auto& [theke, t] : summary.theken) {
    theken.NewRow();
    theken.Number(theke);
    Figures(theken, t);
  }
  theken.Finish();

  hours.Header(Columns({{"Stunde", 18}}, kFigureColumns));
  for (const auto& [hour, t] : summary.hours) {
    hours.NewRow();
    // Stores date and time together in one cell, so the hours of different days stay apart and
    // sort by time.
    hours.When(hour, true, true, formats.hour);
    Figures(hours, t);
  }
  hours.Finish();

  // All writers are created before the first item, so the vector no longer grows while the
  // callback holds a reference into it. The headers are written now, so a booking sheet that gets
  // no items still has one.
  std::vector<Sheet> itemSheetWriters;
  for (lxw_worksheet* sheet : itemSheetList) {
    itemSheetWriters.emplace_back(sheet, formats);
    itemSheetWriters.back().Header(kItemColumns);
  }
  std::size_t current = 0;
  ListItems(summary, [&](const BookedItem& item) {
    // Moves on when the current sheet is full, before the new row is begun. The second test keeps
    // the index within the sheets prepared above, whose number came from the readouts' item
    // counts.
    if (itemSheetWriters[current].Rows() >= kRowsPerSheet && current + 1 < itemSheetWriters.size()) ++current;
    Sheet& sheet = itemSheetWriters[current];
    sheet.NewRow();
    sheet.Number(item.device);
    // The text is copied into a std::string because Sheet::Text needs a terminated one. Unlike on
    // the other sheets, an empty tenant stays empty here.
    sheet.Text(std::string(item.tenant));
    // Date and time go into two cells from the same seconds, so each column can be filtered by
    // itself.
    sheet.When(item.time, true, false, formats.date);
    sheet.When(item.time, false, true, formats.time);
    sheet.Number(item.receipt);
    sheet.Number(item.operatorNumber);
    sheet.Text(std::string(item.operatorName));
    sheet.Text(std::string(item.article));
    sheet.Text(KindName(item.kind));
    sheet.Number(item.units);
    sheet.Money(item.unitPrice);
    sheet.Money(item.amount);
    sheet.Number(item.theke);
  });
  // Runs after the listing, since the filter range needs the final row count of each sheet.
  for (Sheet& sheet : itemSheetWriters) sheet.Finish();

  // Closing assembles and writes the file, so a path that cannot be written to may show up here
  // rather than at the start. It also frees the workbook with its sheets and formats, whether it
  // succeeds or not, so none of those pointers may be used afterwards.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    error = lxw_strerror(closed);
    return false;
  }
  return true;
}

}  // namespace ferli::report
