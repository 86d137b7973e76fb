// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_writers.h"

#include <dlfcn.h>

#include <vector>

#include "register_time.h"
#include "settings_file.h"

namespace ferli {

namespace {

const SummaryHost kHost{
    &report::EuroAmount,
    &report::DateText,
    &report::TimeText,
    &report::KindName,
    &report::ListItems,
    &DateFromSeconds,
    [](const report::Summary& summary, const std::string& tenant) { return summary.TenantJournalComplete(tenant); },
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Installed, the module lies at its place relative to the program; a program
// of the build tree takes the one built beside it.
std::vector<std::string> ModulePlaces() {
  std::vector<std::string> places;
  const std::string program = RunningProgramPath();
  if (!program.empty()) places.push_back(FolderOf(program) + "/" FERLI_SUMMARY_MODULE_FROM_PROGRAM);
  const std::string built = FERLI_SUMMARY_MODULE_BUILT;
  const std::string tree = FERLI_BUILD_TREE "/";
  if (program.compare(0, tree.size(), tree) == 0) places.push_back(built);
  return places;
}

const SummaryWriters* Load(std::string& error) {
  std::string reasons;
  for (const std::string& place : ModulePlaces()) {
    // Kept loaded: the writers are used until the program ends.
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      if (const char* reason = ::dlerror()) reasons += std::string(reasons.empty() ? "" : "; ") + reason;
      continue;
    }
    auto entry = reinterpret_cast<SummaryWritersEntry>(::dlsym(module, kSummaryWritersEntry));
    if (const SummaryWriters* writers = entry != nullptr ? entry(&kHost) : nullptr) return writers;
    reasons += std::string(reasons.empty() ? "" : "; ") + place + ": no summary writers in it";
  }
  error = "the writers of workbook and PDF cannot be loaded: " + (reasons.empty() ? "no module" : reasons);
  return nullptr;
}

}  // namespace

const SummaryWriters* LoadSummaryWriters(std::string& error) {
  static std::string reason;
  static const SummaryWriters* const writers = Load(reason);
  error = reason;
  return writers;
}

}  // namespace ferli

#if defined(__SANITIZE_ADDRESS__)
// The module draws with cairo beside Qt, so fontconfig keeps a font pattern
// of cairo's for the whole run (see report/summary_pdf.cpp). The leak checker
// reads its suppressions from the program, not from a module loaded later;
// weak, so that a program that links the report's own writers keeps theirs.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
