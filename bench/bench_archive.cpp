// SPDX-License-Identifier: GPL-3.0-or-later
// Verifying an archive folder of 10 000 entries (5000 readouts with their
// evaluations), beside `sha256sum -c` of the same folder measured in the
// same run. The counter bytes_read_per_byte is what the verification read
// (the process's rchar) over the folder's size: 1.0 means each file once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_verification.h"
#include "little_endian.h"
#include "manifest.h"
#include "memory_layout.h"
#include "readout_file.h"

namespace {

using namespace ferli;
namespace fs = std::filesystem;

constexpr unsigned kReadouts = 5000;
constexpr uint32_t kFirstTime = 0x65E48395;  // 03.03.2024 14:05:09

// A readout of one day of a register: two time records, its report number.
std::vector<uint8_t> Readout(unsigned i) {
  std::vector<uint8_t> bytes(kReadoutFileSize, 0);
  bytes[0] = 2;
  uint8_t* system = bytes.data() + mem::kSystemBlock;
  WriteTripleU16(system + sys::kDeviceNumber, static_cast<uint16_t>(1000 + i % 50));
  WriteTripleU32(system + sys::kReportNumber, i / 50);
  WriteTripleU16(system + sys::kJournalCount, 2);
  uint8_t* journal = bytes.data() + mem::kJournal;
  const uint32_t start = kFirstTime + (i / 50) * 86400u;
  journal[0] = 255;
  StoreU32(journal + 1, start);
  journal[5] = 255;
  StoreU32(journal + 6, start + 3600);
  for (std::size_t k = 100; k < 30000; ++k) bytes[k] = static_cast<uint8_t>(k * 7 + i);
  unsigned sum = 0;
  for (std::size_t k = 0; k + 1 < kReadoutFileSize; ++k) sum += bytes[k];
  bytes[kReadoutFileSize - 1] = static_cast<uint8_t>(sum);
  return bytes;
}

struct Folder {
  std::string path;
  uint64_t bytes = 0;
};

const Folder& Archive() {
  static const Folder folder = [] {
    Folder made;
    char name[] = "/tmp/ferli_bench_archive_XXXXXX";
    made.path = std::string(::mkdtemp(name) != nullptr ? name : "/tmp/ferli_bench_archive") + "/";
    std::vector<std::string> names;
    for (unsigned i = 0; i < kReadouts; ++i) {
      const std::string base = "FEST_" + std::to_string(i);
      const std::vector<uint8_t> bytes = Readout(i);
      std::ofstream(made.path + base + ".GOBD", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      std::ofstream(made.path + base + ".csv", std::ios::binary) << std::string(4000 + i % 97, 'x');
      names.push_back(base + ".GOBD");
      names.push_back(base + ".csv");
    }
    std::vector<std::string> digests;
    std::string reason;
    if (!RecordInManifest(made.path, names, digests, reason)) std::fprintf(stderr, "manifest: %s\n", reason.c_str());
    for (const auto& entry : fs::directory_iterator(made.path)) made.bytes += entry.file_size();
    return made;
  }();
  return folder;
}

uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

void BM_VerifyArchiveFolder(benchmark::State& state) {
  const Folder& folder = Archive();
  std::size_t findings = 0;
  uint64_t read = 0;
  for (auto _ : state) {
    const uint64_t before = BytesReadSoFar();
    findings = VerifyArchiveFolder(folder.path).size();
    read = BytesReadSoFar() - before;
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["bytes_read_per_byte"] = static_cast<double>(read) / static_cast<double>(folder.bytes);
}
BENCHMARK(BM_VerifyArchiveFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the system's own tool checks the same manifest.
void BM_Sha256sumCheck(benchmark::State& state) {
  const Folder& folder = Archive();
  const std::string command = "cd '" + folder.path + "' && sha256sum --check --quiet SHA256SUMS";
  int status = 0;
  for (auto _ : state) status = std::system(command.c_str());
  state.counters["exit"] = status;
}
BENCHMARK(BM_Sha256sumCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The folder holds some 350 MB; it goes once the benchmarks are done.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  if (fs::path(Archive().path).parent_path() != "/tmp") fs::remove_all(Archive().path, ignored);
  return 0;
}
