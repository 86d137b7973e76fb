// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary's workbook and printable report in the Windows
// build: it has no spreadsheet writer and no cairo yet, so both say so and
// write nothing; text and CSV are the same as on Linux.
#include <string>

#include "summary_formats.h"

namespace ferli::report {

namespace {

bool NotInThisBuild(const char* what, std::string& error) {
  error =
      std::string(what) + " cannot be written by this build of ferli for Windows; use --format csv, or ferli on Linux";
  return false;
}

}  // namespace

bool WriteXlsx(const std::string&, Summary&, std::string& error) { return NotInThisBuild("a workbook", error); }

bool WritePdf(const std::string&, const Summary&, std::string& error) {
  return NotInThisBuild("a printable report", error);
}

int PdfPageCount(const Summary&) { return 0; }

PageImage DrawPage(const Summary&, int, int) { return {}; }

}  // namespace ferli::report
