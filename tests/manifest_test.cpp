// SPDX-License-Identifier: GPL-3.0-or-later
// The manifest as sha256sum reads it and as hands may have left it: names
// that need escaping, a manifest edited without its last line feed, and
// lines that are neither entry nor chain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive_verification.h"
#include "manifest.h"
#include "scratch_folder.h"

namespace ferli::test {
namespace {

int Sha256sumCheck(const std::string& dir) {
  return std::system(("cd '" + dir + "' && sha256sum --check --strict --quiet SHA256SUMS >/dev/null 2>&1").c_str());
}

std::string Described(const std::vector<ArchiveFinding>& findings) {
  std::string text;
  for (const ArchiveFinding& f : findings) text += f.file + ": " + f.text + "\n";
  return text;
}

TEST(ManifestTest, EntriesCheckWithSha256sumAndAreAddedOnceEvenAfterAHandEdit) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::vector<std::string> names = {"schr\\aeg.csv", "zwei\nzeilen.csv", "TAG 1.csv", "ruecklauf.csv\r"};
  for (const std::string& name : names) folder.Write(name, "Inhalt von " + name);
  std::vector<std::string> digests;
  std::string reason;
  ASSERT_TRUE(RecordInManifest(folder.Folder().string(), names, digests, reason)) << reason;
  EXPECT_EQ(Sha256sumCheck(folder.Folder().string()), 0) << folder.Read("SHA256SUMS");
  EXPECT_TRUE(VerifyArchiveFolder(folder.Folder().string()).empty());
  const std::string written = folder.Read("SHA256SUMS");
  EXPECT_EQ(written.rfind("\\", 0), 0u) << "the escaped name's line starts with a backslash";

  // The same files again add nothing; a manifest whose last line feed an
  // editor dropped takes the next entry on a line of its own.
  ASSERT_TRUE(RecordInManifest(folder.Folder().string(), names, digests, reason)) << reason;
  EXPECT_EQ(folder.Read("SHA256SUMS"), written);
  folder.Write("SHA256SUMS", written.substr(0, written.size() - 1));
  folder.Write("NEU.csv", "neu");
  ASSERT_TRUE(RecordInManifest(folder.Folder().string(), {"NEU.csv"}, digests, reason)) << reason;
  EXPECT_EQ(Sha256sumCheck(folder.Folder().string()), 0);
  EXPECT_TRUE(VerifyArchiveFolder(folder.Folder().string()).empty())
      << Described(VerifyArchiveFolder(folder.Folder().string()));
}

TEST(ManifestTest, LinesThatAreNoEntryAreNamed) {
  const struct {
    const char* what;
    std::string added;  // after the first entry and its chain line
    std::string finding;
  } cases[] = {
      {"a chain line without entry", std::string(kChainPrefix) + std::string(64, 'a') + "\n",
       "SHA256SUMS: Zeile 3 ist weder Eintrag noch Kettenglied"},
      {"a line of no form", "irgendwas\n", "SHA256SUMS: Zeile 3 ist weder Eintrag noch Kettenglied"},
      {"the entry twice", "", "A.csv: steht zweimal in SHA256SUMS (Zeile 1 und 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    ASSERT_TRUE(folder.Made());
    folder.Write("A.csv", "a");
    std::vector<std::string> digests;
    std::string reason;
    ASSERT_TRUE(RecordInManifest(folder.Folder().string(), {"A.csv"}, digests, reason));
    const std::string manifest = folder.Read("SHA256SUMS");
    folder.Write("SHA256SUMS", manifest + (c.added.empty() ? manifest : c.added));
    const std::vector<ArchiveFinding> findings = VerifyArchiveFolder(folder.Folder().string());
    EXPECT_NE(Described(findings).find(c.finding), std::string::npos) << Described(findings);
  }
}

}  // namespace
}  // namespace ferli::test
