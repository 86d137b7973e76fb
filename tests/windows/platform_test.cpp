// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows build's file and line calls as the libraries use them: saves
// over existing files, paths with "\" and drive letters, UTF-8 names on
// disk, binary files, file identity, the folder and instance locks, COM
// port errors.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "durable_file.h"
#include "readout_file.h"
#include "serial_port.h"
#include "single_instance.h"
#include "win32_text.h"

// The descriptor calls of the platform layer (posix_on_win32.h, which
// redirects names that the test framework's headers use as well).
int ferli_close(int fd);
long ferli_local_offset(time_t moment);

namespace ferli {
namespace {

using platform::WideFromUtf8;

// A fresh folder under the system's temporary folder, removed afterwards.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temporary[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = platform::Utf8FromWide(temporary) + "ferli_" + name + "_" + std::to_string(GetCurrentProcessId());
    Remove(folder_);
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder_).c_str(), nullptr));
  }
  void TearDown() override { Remove(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

  static std::string Content(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, 1 << 20)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
  }

  static bool Exists(const std::string& path) {
    return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static void Remove(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring inner = wide + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(platform::Utf8FromWide(inner));
        } else {
          SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(inner.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(wide.c_str());
  }

  std::string folder_;
};

TEST_F(WindowsFiles, ASaveReplacesTheOldFileAndKeepsEveryByte) {
  // Line ends of both kinds and a 0x1A (the old end-of-file mark) stay as
  // they are: every file is opened in binary mode.
  const std::string first(
      "one\nline\r\n\x1A"
      "end",
      15);
  const std::string second = "second\n";
  for (auto replace : {&ReplaceFileAtomically, &ReplaceFileDurably}) {
    const std::string path = Path("fest.fer");
    ASSERT_TRUE(replace(path, first));
    EXPECT_EQ(Content(path), first);
    ASSERT_TRUE(replace(path, second)) << "errno " << errno;
    EXPECT_EQ(Content(path), second);
  }
  // No temporary file is left beside it.
  int files = 0;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((WideFromUtf8(folder_) + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(files, 1);
}

TEST_F(WindowsFiles, AReadOnlyFileOrAFolderIsNotReplaced) {
  const std::string path = Path("alt.fer");
  ASSERT_TRUE(ReplaceFileAtomically(path, "old"));
  ASSERT_TRUE(MarkReadOnly(path));
  EXPECT_FALSE(ReplaceFileAtomically(path, "new"));
  EXPECT_EQ(Content(path), "old");
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(Path("ordner")).c_str(), nullptr));
  EXPECT_FALSE(ReplaceFileAtomically(Path("ordner"), "new"));
}

TEST_F(WindowsFiles, AMoveNeverReplacesAnExistingName) {
  ASSERT_TRUE(ReplaceFileAtomically(Path("a"), "a"));
  ASSERT_TRUE(ReplaceFileAtomically(Path("b"), "b"));
  EXPECT_FALSE(MoveWithoutReplacing(Path("a"), Path("b")));
  EXPECT_EQ(Content(Path("a")), "a");
  EXPECT_EQ(Content(Path("b")), "b");
  EXPECT_TRUE(MoveWithoutReplacing(Path("a"), Path("c")));
  EXPECT_FALSE(Exists(Path("a")));
  EXPECT_EQ(Content(Path("c")), "a");
}

TEST(WindowsPaths, NamesSplitAtEitherSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* evaluation;
  };
  const Case cases[] = {
      {"sub.d\\fest", "sub.d", "sub.d\\fest.csv"},
      {"sub.d/fest.fer", "sub.d", "sub.d/fest.csv"},
      {"a.b/c.d\\e", "a.b/c.d", "a.b/c.d\\e.csv"},
      {"C:\\kasse.fer", "C:\\", "C:\\kasse.csv"},
      {"D:\\archiv\\x.y\\.profil", "D:\\archiv\\x.y", "D:\\archiv\\x.y\\.profil.csv"},
      {"fest", ".", "fest.csv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(WithExtension(c.path, ".csv"), c.evaluation) << c.path;
  }
  EXPECT_EQ(EvaluationPathOf("sub.GOBD.d\\fest.GOBD"), "sub.GOBD.d\\fest.csv");
}

TEST_F(WindowsFiles, NamesOutsideAsciiReachTheDiskAsTheyAre) {
  const std::string folder = Path(
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA");  // "łódź"
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr));
  const std::string file = folder +
                           "\\\xC5\x82\xC3\xB3"
                           "d\xC5\xBA.fer";
  ASSERT_TRUE(ReplaceFileDurably(file, "bytes"));
  EXPECT_EQ(Content(file), "bytes");
  // The name on disk is the wide "łódź.fer", not its bytes in a code page.
  const std::wstring expected = WideFromUtf8(folder) + L"\\\u0142\u00F3d\u017A.fer";
  EXPECT_NE(GetFileAttributesW(expected.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WindowsFiles, FileIdentityFollowsTheFileNotTheName) {
  ASSERT_TRUE(ReplaceFileAtomically(Path("eins"), "x"));
  ASSERT_TRUE(ReplaceFileAtomically(Path("zwei"), "x"));
  ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(Path("eins-link")).c_str(), WideFromUtf8(Path("eins")).c_str(), nullptr));
  auto identity = [](const std::string& path) {
    std::vector<uint8_t> bytes;
    std::size_t size = 0;
    FileIdentity found;
    EXPECT_TRUE(ReadReceivedReadout(path, bytes, size, found)) << path;
    EXPECT_EQ(size, 1u);
    return found;
  };
  const FileIdentity one = identity(Path("eins"));
  EXPECT_NE(one.inode, 0u);
  EXPECT_EQ(identity(Path("eins-link")), one);
  EXPECT_FALSE(identity(Path("zwei")) == one);
}

TEST_F(WindowsFiles, OneReadoutAtATimeHoldsAFolder) {
  ReadoutFolderLock first;
  ReadoutFolderLock second;
  std::string reason;
  ASSERT_TRUE(first.Take(folder_, reason)) << reason;
  EXPECT_TRUE(first.Take(folder_, reason));  // held already
  EXPECT_FALSE(second.Take(folder_, reason));
  EXPECT_EQ(reason, "ein anderer Datenabzug wird gerade dort gespeichert");
  first.Release();
  EXPECT_TRUE(second.Take(folder_, reason)) << reason;
  EXPECT_FALSE(first.Take(Path("fehlt"), reason));
}

TEST_F(WindowsFiles, OneProgramHoldsTheInstanceLock) {
  const std::string path = Path("ferlidanti.lock");
  auto first = std::make_unique<InstanceLock>(path);
  EXPECT_EQ(first->Taken(), InstanceLock::State::kHeld);
  EXPECT_EQ(InstanceLock(path).Taken(), InstanceLock::State::kHeldByOther);
  first.reset();  // the holder ends
  EXPECT_EQ(InstanceLock(path).Taken(), InstanceLock::State::kHeld);
}

TEST_F(WindowsFiles, ANewFileIsNeverOneThatExists) {
  const int fd = CreateNewFile(Path("neu"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "a\nb", 3), 3);
  EXPECT_EQ(ferli_close(fd), 0);
  EXPECT_EQ(Content(Path("neu")), "a\nb");
  EXPECT_LT(CreateNewFile(Path("neu")), 0);
  EXPECT_EQ(errno, EEXIST);
}

// The register's clock is the PC's local time: the system's time zone with
// its summer time, whatever a TZ variable says to the C runtime. CTest runs
// this case in the zone of Berlin (wine takes the zone from TZ).
TEST(WindowsClock, TheLocalOffsetFollowsTheTimeZoneAndItsSummerTime) {
  const char* zone = std::getenv("TZ");
  if (zone == nullptr || std::string(zone) != "Europe/Berlin") GTEST_SKIP() << "needs TZ=Europe/Berlin";
  struct Case {
    time_t utc;
    long offset;
  };
  const Case cases[] = {
      {1768478400, 3600},  // 15.01.2026 12:00 UTC
      {1784116800, 7200},  // 15.07.2026 12:00 UTC
      {1774745999, 3600},  // 29.03.2026 00:59:59 UTC, the last second of winter time
      {1774746000, 7200},  // 01:00:00 UTC, summer time
      {1792889999, 7200},  // 25.10.2026 00:59:59 UTC, the last second of summer time
      {1792890000, 3600},  // 01:00:00 UTC, winter time again
  };
  for (const Case& c : cases) EXPECT_EQ(ferli_local_offset(c.utc), c.offset) << c.utc;
}

class NoOwner : public SerialPortOwner {
 public:
  void SerialChar(uint8_t, unsigned) override {}
  void ReportPortError(const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

TEST(WindowsSerialPort, AMissingPortIsRefusedWithItsName) {
  NoOwner owner;
  SerialPort port;
  EXPECT_FALSE(port.OpenPort(&owner, 1, SerialLineSettings{.device = "COM87"}));
  EXPECT_NE(port.OpenError().find("COM87: "), std::string::npos) << port.OpenError();
  EXPECT_FALSE(port.StartMonitor());
  EXPECT_TRUE(owner.errors.empty());
}

}  // namespace
}  // namespace ferli
