// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of its own under /tmp for a test's files, removed afterwards
// (write bits given back first, so read-only files and folders go too).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace ferli::test {

// Owns one directory for the object's lifetime: the constructor creates it, the helpers work on
// names below it, and the destructor deletes it. An empty path_ means creation failed, which
// Made() tells.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the six X in place, so this has to be a writable array.
    char name[] = "/tmp/ferli_test_XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~ScratchFolder() {
    namespace fs = std::filesystem;
    // The error_code overloads keep a failed step from throwing out of the destructor.
    std::error_code ignored;
    if (path_.empty()) return;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      // The iterator enters a folder only on the next increment, so the rights given here come in
      // time for it.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::filesystem::path& Folder() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    return Path(name);
  }

  std::string Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." and promises no order.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ferli::test
