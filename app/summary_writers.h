// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary's workbook and printable report. Their writers need
// libxlsxwriter and cairo, which the window's start need not load: they live
// in a module that is loaded when the window first needs one of them.
#pragma once

#include <cstdint>
#include <string>

#include "summary_formats.h"

namespace ferli {

// What the module calls back in the program: the summary's own helpers, so
// that the module holds no second copy of them.
struct SummaryHost {
  std::string (*euroAmount)(int64_t cents);
  std::string (*dateText)(uint32_t seconds);
  std::string (*timeText)(uint32_t seconds);
  const char* (*kindName)(report::ItemKind kind);
  void (*listItems)(report::Summary& summary, const report::ItemSink& onItem);
  void (*dateFromSeconds)(uint32_t seconds, uint8_t date[6]);
  bool (*tenantJournalComplete)(const report::Summary& summary, const std::string& tenant);
};

// The module's writers, as summary_formats.h describes them.
struct SummaryWriters {
  bool (*writeXlsx)(const std::string& path, report::Summary& summary, std::string& error);
  bool (*writePdf)(const std::string& path, const report::Summary& summary, std::string& error);
  int (*pdfPageCount)(const report::Summary& summary);
  report::PageImage (*drawPage)(const report::Summary& summary, int page, int width);
};

// The module's one entry, by this name: takes the host's helpers and gives
// its writers.
inline constexpr const char* kSummaryWritersEntry = "ferli_summary_writers";
using SummaryWritersEntry = const SummaryWriters* (*)(const SummaryHost* host);

// Loads the module on the first call; nullptr, with the reason in error,
// when it cannot be loaded.
const SummaryWriters* LoadSummaryWriters(std::string& error);

}  // namespace ferli
