// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary written for scripts (CSV), for the console (text), for
// spreadsheets (XLSX) and for print (PDF), and its pages drawn as images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "festival_summary.h"

namespace ferli::report {

// The flat table as RFC 4180 CSV (UTF-8, CRLF, decimal point): the header,
// then one line per item. A finding becomes a line of its own whose kind
// is "journal", "overlap", "damaged" or "duplicate" and whose article
// column says what.
extern const char* const kCsvHeader;
void AppendCsvItem(std::string& out, const BookedItem& item);
void AppendCsvFindings(std::string& out, const Summary& summary);
// A field quoted where RFC 4180 asks for it.
std::string CsvField(const std::string& text);

// The totals as tables of texts, German, as the console and the window show
// them: Mieter, Kassen, Bediener, Artikel, Theken, Tage, Stunden.
struct TableCell {
  std::string text;
  bool number = false;  // aligned to the right
  bool marked = false;  // a finding: the window shows it in red
};
struct SummaryTable {
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::vector<TableCell>> rows;
};
std::vector<SummaryTable> SummaryTables(const Summary& summary);
// The festival's key figures as lines of text (period, counts, sales).
std::vector<std::string> SummaryHeadlines(const Summary& summary);

// The totals as text tables for the console, German, findings first.
std::string SummaryText(const Summary& summary);

// The workbook: Übersicht, Buchungen, Mieter, Kassen, Bediener, Artikel,
// Theken, Stunden. Reads the readouts again for the Buchungen sheet (in
// constant memory, split into "Buchungen 2" and on past a sheet's rows).
// False with the reason when the file cannot be written.
bool WriteXlsx(const std::string& path, Summary& summary, std::string& error);

// The printable report, A4: totals per tenant with the findings, sales per
// hour as a bar chart, sales per Theke and the top articles.
bool WritePdf(const std::string& path, const Summary& summary, std::string& error);
// How many pages the report has.
int PdfPageCount(const Summary& summary);

// A page of the report drawn as the PDF draws it, width pixels wide:
// 32-bit premultiplied ARGB in native byte order, stride bytes a row.
struct PageImage {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;
};
PageImage DrawPage(const Summary& summary, int page, int width);

}  // namespace ferli::report
