// Files of a full register: a programming-data file loaded, a readout with a
// full journal (3464 records) and every counter set converted, loaded and
// evaluated.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

void BM_ReadProgrammingFile(benchmark::State& state) {
  FillRegister();
  const std::string path = ScratchFolder() + "/full.fer";
  WriteProgrammingFile(path);
  for (auto _ : state) benchmark::DoNotOptimize(ReadProgrammingFile(path));
}
BENCHMARK(BM_ReadProgrammingFile)->Unit(benchmark::kMicrosecond);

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

void BM_EvaluateFullJournal(benchmark::State& state) {
  FillRegister();
  std::size_t bytes = 0;
  for (auto _ : state) {
    EvaluationTimes times;
    bytes = BuildEvaluation(false, times).size();
  }
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EvaluateFullJournal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
