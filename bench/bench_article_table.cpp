// The article table editor on a fully programmed register: filling the
// table copy, the grid of every sheet, and reading a grid back and writing
// it into the register.
#include <benchmark/benchmark.h>

#include <string>

#include "article_table_data.h"
#include "article_table_sheets.h"
#include "recording_panel.h"
#include "register_image.h"
#include "register_link.h"
#include "table_apply.h"

namespace {

using namespace ferli;

// Thirty articles with combinations and three prices, twelve operators,
// every text filled.
void ProgramFullRegister() {
  for (unsigned a = 0; a < 30; ++a) {
    uint8_t* article = ArticleBytes(a);
    const std::string name = "ARTIKEL MIT LANGEM NAMEN " + std::to_string(a);
    SetDeviceText(article + art::kName, prog::kTextSize, name.c_str());
    SetDeviceText(article + art::kCombinationName, prog::kTextSize, ("KOMBI " + std::to_string(a)).c_str());
    article[art::kHasCombination] = 1;
    article[art::kCounter] = static_cast<uint8_t>(a % 30);
    article[art::kValidPrices] = 7;
    for (unsigned l = 0; l < 3; ++l) WriteTripleU16(PriceBytes(a, l), static_cast<uint16_t>(100 + a + 10 * l));
    WriteTripleU16(CombinationPriceBytes(a), 150);
    PutArticleOnKey(a, a);
  }
  for (unsigned o = 0; o < 12; ++o) {
    uint8_t* record = OperatorRecordOf(o);
    SetDeviceText(record + op::kName, op::kNameSize, ("BEDIENER " + std::to_string(o)).c_str());
    record[op::kKeyNumber] = static_cast<uint8_t>(o + 1);
    record[op::kOperatingMode] = 1;
    SaveArea(Area::OperatorRecord, o);
  }
  for (unsigned k = 0; k < 3; ++k) {
    SetDeviceText(HeadingLine(k), 28, "SOMMERFEST AM SEE 2026");
    SetDeviceText(LandlordText(k), 28, "VIELEN DANK UND BIS BALD");
  }
  DeriveConfiguration();
  SaveArea(Area::ProgrammingData);
}

struct Register {
  Register() {
    link.LoadFile("/nonexistent/ferli_m.fer");
    ProgramFullRegister();
  }
  RecordingPanel panel;
  RegisterLink link{&panel};
};

void BM_FillTableData(benchmark::State& state) {
  Register full;
  ArticleTableData data;
  for (auto _ : state) {
    FillTableData(data);
    benchmark::DoNotOptimize(data.bytes.data());
  }
}
BENCHMARK(BM_FillTableData)->Unit(benchmark::kMicrosecond);

void BM_FillAndShowGrid(benchmark::State& state) {
  Register full;
  ArticleTableData data;
  for (auto _ : state) {
    FillTableData(data);
    TableGrid grid = TableTexts(data);
    benchmark::DoNotOptimize(grid.At(82, 10).data());
  }
}
BENCHMARK(BM_FillAndShowGrid)->Unit(benchmark::kMicrosecond);

// "Daten übernehmen" on the full table: every cell checked, the table
// written into the register.
void BM_CheckAndApply(benchmark::State& state) {
  Register full;
  ArticleTableData data;
  FillTableData(data);
  const TableGrid grid = TableTexts(data);
  for (auto _ : state) {
    const int result = ApplyTableTexts(full.link, grid, {});
    if (result != kApplied) state.SkipWithError("the table was refused");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CheckAndApply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
