// SPDX-License-Identifier: GPL-3.0-or-later
// Files of a full register: a programming-data file loaded, a readout with a
// full journal (3464 records) and every counter set converted, loaded and
// evaluated. Each stands beside a reference measured in the same run: a
// plain read of the same file, a plain durable write of the same bytes, a
// plain copy of the evaluation's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "csv_evaluation.h"
#include "durable_file.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_image.h"

namespace {

using namespace ferli;

std::string ScratchFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/ferli_bench_XXXXXX";
    return std::string(::mkdtemp(name) != nullptr ? name : "/tmp");
  }();
  return folder;
}

// Thirty articles, twelve operators, every counter and a full journal of
// receipts: a time record, then items in the compact form.
void FillRegister() {
  gImage = RegisterImage{};
  PowerUp();
  ClearAllData();
  for (unsigned a = 0; a < 30; ++a) {
    uint8_t* article = ArticleBytes(a);
    SetDeviceText(article + art::kName, prog::kTextSize, "ARTIKEL MIT LANGEM NAMEN");
    article[art::kCounter] = static_cast<uint8_t>(a % 3);
    article[art::kValidPrices] = 7;
    for (unsigned l = 0; l < 3; ++l) WriteTripleU16(PriceBytes(a, l), static_cast<uint16_t>(100 + a + l));
    PutArticleOnKey(a, a);
  }
  for (unsigned o = 0; o < 12; ++o) {
    LoadArea(Area::OperatorRecord, o);
    SetDeviceText(OperatorBytes(o), op::kNameSize, "BEDIENUNG");
    OperatorBytes(o)[op::kKeyNumber] = static_cast<uint8_t>(o + 1);
    SaveArea(Area::OperatorRecord, o);
  }
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
  for (std::size_t entry = mem::kCounterTable; entry < mem::kPriceTable; entry += 2) {
    StoreU16(gImage.deviceMemory.data() + entry, 7);
  }
  for (unsigned i = 0; i < mem::kJournalCapacity; ++i) {
    uint8_t* record = gImage.deviceMemory.data() + mem::kJournal + mem::kJournalRecordSize * i;
    if (i % 20 == 0) {
      record[0] = 255;
      StoreU32(record + 1, 1797595200u + i);
    } else {
      record[0] = static_cast<uint8_t>(i % 30);
      record[1] = static_cast<uint8_t>(0x20 | (i % 12));
      record[2] = 250 & 0xFF;
      record[3] = 0x00;
      record[4] = static_cast<uint8_t>(i % 200);
    }
  }
  WriteTripleU16(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount, mem::kJournalCapacity);
  LoadArea(Area::SystemBlock);
}

// The full register as a readout stream straight from the line.
std::string ReadoutStream() {
  std::string bytes(65536, '\0');
  std::copy(gImage.deviceMemory.begin(), gImage.deviceMemory.end(), bytes.begin());
  std::copy(gImage.dataSetStore.begin(), gImage.dataSetStore.end() - 1, bytes.begin() + 32768);
  uint8_t sum = 0;
  for (std::size_t i = 0; i < 65535; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
  bytes[65535] = static_cast<char>(sum);
  return bytes;
}

// The reference for file reads: the same file read whole into a buffer that
// is kept, with nothing done with its bytes.
std::size_t ReadPlainly(const std::string& path, std::vector<char>& buffer) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
  std::fclose(file);
  return got;
}

void ReferenceRead(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 17);
  for (auto _ : state) benchmark::DoNotOptimize(ReadPlainly(path, buffer));
}

void BM_ReadProgrammingFile(benchmark::State& state) {
  FillRegister();
  const std::string path = ScratchFolder() + "/full.fer";
  WriteProgrammingFile(path);
  for (auto _ : state) benchmark::DoNotOptimize(ReadProgrammingFile(path));
}
BENCHMARK(BM_ReadProgrammingFile)->Unit(benchmark::kMicrosecond);

void BM_ReferenceReadProgrammingFileBytes(benchmark::State& state) {
  FillRegister();
  const std::string path = ScratchFolder() + "/full.fer";
  WriteProgrammingFile(path);
  ReferenceRead(state, path);
}
BENCHMARK(BM_ReferenceReadProgrammingFileBytes)->Unit(benchmark::kMicrosecond);

void BM_ConvertReadout(benchmark::State& state) {
  FillRegister();
  const std::string stream = ReadoutStream();
  const std::string path = ScratchFolder() + "/ferli_tmp.GOBD";
  for (auto _ : state) {
    state.PauseTiming();
    ReplaceFileAtomically(path, stream);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ConvertReadout(path, ScratchFolder() + "/", false));
  }
}
BENCHMARK(BM_ConvertReadout)->Unit(benchmark::kMicrosecond);

// The reference for the conversion, which writes its result durably: the
// same bytes written to a new file, synced and renamed over the old one.
void BM_ReferenceWriteReadoutBytesDurably(benchmark::State& state) {
  FillRegister();
  const std::string stream = ReadoutStream();
  const std::string path = ScratchFolder() + "/plain.GOBD";
  const std::string temporary = path + ".tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, stream.data(), stream.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    const int folder = ::open(ScratchFolder().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
  }
}
BENCHMARK(BM_ReferenceWriteReadoutBytesDurably)->Unit(benchmark::kMicrosecond);

void BM_LoadReadout(benchmark::State& state) {
  FillRegister();
  const std::string path = ScratchFolder() + "/ferli_tmp.GOBD";
  ReplaceFileAtomically(path, ReadoutStream());
  ConvertReadout(path, ScratchFolder() + "/", false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadReadout(path));
    DeriveConfiguration();
  }
}
BENCHMARK(BM_LoadReadout)->Unit(benchmark::kMicrosecond);

void BM_ReferenceReadReadoutBytes(benchmark::State& state) {
  FillRegister();
  const std::string path = ScratchFolder() + "/ferli_tmp.GOBD";
  ReplaceFileAtomically(path, ReadoutStream());
  ConvertReadout(path, ScratchFolder() + "/", false);
  ReferenceRead(state, path);
}
BENCHMARK(BM_ReferenceReadReadoutBytes)->Unit(benchmark::kMicrosecond);

void BM_EvaluateFullJournal(benchmark::State& state) {
  FillRegister();
  const DeviceMemoryBytes memory = HeldDeviceMemory();
  std::size_t bytes = 0;
  for (auto _ : state) {
    EvaluationTimes times;
    bytes = BuildEvaluation(memory, false, times).size();
  }
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EvaluateFullJournal)->Unit(benchmark::kMicrosecond);

// The reference for the evaluation: a plain copy of as many bytes as it makes.
void BM_ReferenceCopyEvaluationBytes(benchmark::State& state) {
  FillRegister();
  EvaluationTimes times;
  const std::string evaluation = BuildEvaluation(HeldDeviceMemory(), false, times);
  std::string copy(evaluation.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), evaluation.data(), evaluation.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.counters["csv_bytes"] = static_cast<double>(evaluation.size());
}
BENCHMARK(BM_ReferenceCopyEvaluationBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
