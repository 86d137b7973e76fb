// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli report`: reads readout files and folders of them and writes the
// festival summary as text, CSV, XLSX or PDF; findings go to stderr.
#include "report_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console_register.h"
#include "shown_text.h"
#include "summary_formats.h"

namespace ferli::cli {

// The format names and the default given here are repeated in the checks of RunReportCommand, so a
// new format has to be added in both places.
const char* const kReportHelp =
    "Usage: ferli report [--format text|csv|xlsx|pdf] [-o OUT] PATH...\n"
    "\n"
    "Sums the readouts of a festival. PATH are readout files or folders, whose\n"
    ".GOBD files are read (folders below them too).\n"
    "\n"
    "  --format text  the totals by tenant, register, operator, article, Theke,\n"
    "                 day and hour as text tables (the default)\n"
    "  --format csv   one row per booked item, RFC 4180, UTF-8, decimal point:\n"
    "                 device,tenant,date,time,receipt,operator,operator_name,\n"
    "                 article,kind,units,unit_price,amount,theke\n"
    "  --format xlsx  a workbook with a sheet per view (needs -o)\n"
    "  --format pdf   the printable festival report, A4 (needs -o)\n"
    "  -o, --output OUT  write to OUT (\"-\", the default for text and csv, is stdout)\n"
    "\n"
    "A register whose journal does not account for its counters, two readouts\n"
    "of one device whose times overlap and a damaged file are named on stderr\n"
    "and marked in the output; a readout byte for byte the same as one read\n"
    "before it is counted once and named too. None changes the exit status.\n";

namespace {

// The CSV goes out in pieces as the readouts are read again.
class CsvOutput {
 public:
  // Borrows the file: WriteCsv opens it, and closes it unless it is stdout.
  explicit CsvOutput(std::FILE* file) : file_(file) {}
  std::string& Buffer() { return buffer_; }
  // The failure stays set, so a later piece that succeeds cannot hide a gap. The buffer is emptied
  // even after a failure, which keeps memory bounded on a full disk.
  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

bool WriteCsv(const std::string& output, report::Summary& summary) {
  // Binary mode writes the line ends exactly as they stand in the buffer.
  std::FILE* file = output == "-" ? stdout : std::fopen(output.c_str(), "wb");
  if (file == nullptr) return false;
  CsvOutput csv(file);
  csv.Buffer() += report::kCsvHeader;
  report::ListItems(summary, [&](const report::BookedItem& item) {
    report::AppendCsvItem(csv.Buffer(), item);
    // The shift binds tighter than the comparison, so the limit is 65536 bytes. It is tested after
    // an item was added, so a piece may run over by part of an item but does not split one.
    if (csv.Buffer().size() >= 1 << 16) csv.Flush();
  });
  report::AppendCsvFindings(csv.Buffer(), summary);
  // Writes the rest, which is usually below the limit, together with the findings.
  csv.Flush();
  // fwrite may merely fill the stream's buffer, so a full disk can show up here or when closing.
  // Both results are kept in variables, so that the file is closed even if the flush failed.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = file == stdout || std::fclose(file) == 0;
  return !csv.Failed() && flushed && closed;
}

}  // namespace

// Rejects bad options before any readout is searched for or summed, then writes one format and
// reports the findings.
int RunReportCommand(const Arguments& args, CommonOptions options) {
  CommandLine line;
  line.command = "report";
  line.valueOptions = {"-o", "--output", "--format"};
  if (const int parsed = ParseCommandLine(args, kReportHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  const std::string format = line.Value("--format").empty() ? "text" : line.Value("--format");
  if (format != "text" && format != "csv" && format != "xlsx" && format != "pdf") {
    return UsageError("unknown format '" + report::ShownText(format) + "' (text, csv, xlsx or pdf)", "report");
  }
  // -o wins when both spellings are given, and an empty value counts as not given.
  std::string output = line.Value("-o").empty() ? line.Value("--output") : line.Value("-o");
  if (output.empty()) output = "-";
  // Tested after the default was filled in, so a missing -o and an explicit "-" are refused alike.
  if ((format == "xlsx" || format == "pdf") && output == "-") {
    return UsageError("--format " + format + " needs -o OUT", "report");
  }
  if (line.positional.empty()) return UsageError("expected at least one PATH", "report");

  std::vector<std::string> paths(line.positional.begin(), line.positional.end());
  std::string error;
  const std::vector<std::string> files = report::FindReadouts(paths, error);
  if (!error.empty()) return Failure(error);
  if (files.empty()) return Failure("no readout files (.GOBD) found");

  report::Summary summary = report::Summarize(files);
  bool written = false;
  if (format == "text") {
    written = WriteOutput(output, report::SummaryText(summary));
  } else if (format == "csv") {
    written = WriteCsv(output, summary);
  } else if (format == "xlsx") {
    written = report::WriteXlsx(output, summary, error);
  } else {
    written = report::WritePdf(output, summary, error);
  }
  // Printed whether or not the output could be written, and without effect on the exit status.
  for (const report::Finding& finding : summary.findings)
    std::fprintf(stderr, "ferli report: %s\n", finding.text.c_str());
  // Text and CSV leave error empty, so their message names just the output; the workbook and PDF
  // writers can add a reason.
  if (!written) return Failure("cannot write " + report::ShownText(output) + (error.empty() ? "" : ": " + error));
  return kExitSuccess;
}

}  // namespace ferli::cli
