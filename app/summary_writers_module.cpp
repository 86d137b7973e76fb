// SPDX-License-Identifier: GPL-3.0-or-later
// The module of the summary writers: report/'s workbook and PDF, and the
// helpers they call, which come from the program that loads the module.
#include "register_time.h"
#include "summary_writers.h"

namespace ferli {

namespace {

const SummaryHost* gHost = nullptr;

const SummaryWriters kWriters{&report::WriteXlsx, &report::WritePdf, &report::PdfPageCount, &report::DrawPage};

}  // namespace

void DateFromSeconds(uint32_t seconds, uint8_t date[6]) { gHost->dateFromSeconds(seconds, date); }

namespace report {

std::string EuroAmount(int64_t cents) { return gHost->euroAmount(cents); }
std::string DateText(uint32_t seconds) { return gHost->dateText(seconds); }
std::string TimeText(uint32_t seconds) { return gHost->timeText(seconds); }
const char* KindName(ItemKind kind) { return gHost->kindName(kind); }
void ListItems(Summary& summary, const ItemSink& onItem) { gHost->listItems(summary, onItem); }
bool Summary::TenantJournalComplete(const std::string& tenant) const {
  return gHost->tenantJournalComplete(*this, tenant);
}

}  // namespace report

}  // namespace ferli

extern "C" __attribute__((visibility("default"))) const ferli::SummaryWriters* ferli_summary_writers(
    const ferli::SummaryHost* host) {
  ferli::gHost = host;
  return &ferli::kWriters;
}
