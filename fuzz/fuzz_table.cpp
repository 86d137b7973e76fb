// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary article tables: the input is read as a table file, as
// `ferli table apply` reads one, into the grid of a cleared register, then
// checked and applied as the editor applies it. A refused table must leave
// the register as it was. An applied one is saved and loaded again; its
// table must then be the same, and applying that table unchanged must
// change nothing. An input of odd size applies with centred headings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "article_table_data.h"
#include "article_table_sheets.h"
#include "programming_file.h"
#include "recording_panel.h"
#include "register_image.h"
#include "register_session.h"
#include "table_apply.h"
#include "table_text.h"

namespace {

using namespace ferli;

const std::string gPath = "/tmp/fuzz_table." + std::to_string(::getpid()) + ".fer";

void RemoveFile() { std::remove(gPath.c_str()); }

// What a save keeps: the register's memory and the rental notes.
std::string Stored() {
  std::string bytes(reinterpret_cast<const char*>(gImage.deviceMemory.data()), gImage.deviceMemory.size());
  for (unsigned n = 0; n < kRentalNoteCount; ++n) {
    bytes.append(reinterpret_cast<const char*>(RentalNote(n)), kRentalNoteSize);
  }
  return bytes;
}

TableGrid EditorGrid() {
  ArticleTableData data;
  FillTableData(data);
  return TableTexts(data);
}

// Applies the table text to the register; the messages are kept.
int ApplyText(RegisterSession& session, std::string_view text, std::vector<std::string>& messages, bool& read) {
  TableGrid grid = EditorGrid();
  read = !ReadTableText(text, grid).has_value();
  if (!read) return -1;
  messages.clear();
  return ApplyTableTexts(session, grid, [&](const TableMessage& m) { messages.push_back(m.text); });
}

// Ends the run with the broken rule named, so that a crash says what failed.
void Expect(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_table: %s\n", rule);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool cleanup = std::atexit(RemoveFile) == 0;
  (void)cleanup;
  static RecordingPanel panel;
  static RegisterSession session(&panel);
  // The cleared register of a program start, taken once and put back for
  // every input.
  static const RegisterImage cleared = [] {
    session.LoadFile("/nonexistent/ferli_m.fer");
    return gImage;
  }();
  gImage = cleared;
  session.Settings().centreHeadings = (size & 1) != 0;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string before = Stored();
  std::vector<std::string> messages;
  bool read = false;
  const int result = ApplyText(session, input, messages, read);
  if (!read) return 0;
  if (result != kApplied) {
    Expect(!messages.empty(), "a refusal says why");
    Expect(Stored() == before, "a refused table changes nothing");
    return 0;
  }
  Expect(messages == std::vector<std::string>{kAppliedText}, "an applied table says only that it was applied");
  session.RunCycle();

  // Saved and loaded again: the same memory, the same table.
  const std::string table = GridAsTableText(EditorGrid());
  const std::string saved = Stored();
  if (WriteProgrammingFile(gPath) != 0) return 0;
  gImage = RegisterImage{};
  Expect(ReadProgrammingFile(gPath) == 0, "the saved file loads without notices");
  // A "#" in a note reads back as its end, as in every programming-data file.
  std::string expected = saved;
  bool noteCut = false;
  for (std::size_t at = gImage.deviceMemory.size(); at < expected.size(); ++at) {
    if (expected[at] == '#') {
      expected[at] = 0;
      noteCut = true;
    }
  }
  Expect(Stored() == expected, "the saved memory loads as it was");
  if (noteCut) return 0;
  Expect(GridAsTableText(EditorGrid()) == table, "the loaded register shows the same table");

  // The table of an applied register applies unchanged and changes nothing.
  // Not so after centring: an empty heading became blanks, which the next
  // apply takes as an empty line again.
  if (session.Settings().centreHeadings) return 0;
  Expect(ApplyText(session, table, messages, read) == kApplied && read, "the table of an applied register applies");
  Expect(GridAsTableText(EditorGrid()) == table, "applying the table unchanged changes nothing");
  return 0;
}
