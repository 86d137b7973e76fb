// SPDX-License-Identifier: GPL-3.0-or-later
// The article table editor on a fully programmed register: filling the
// table copy, the grid of every sheet, and reading a grid back and writing
// it into the register.
#include <benchmark/benchmark.h>

#include <string>

#include "article_table_data.h"
#include "article_table_sheets.h"
#include "full_register.h"
#include "recording_panel.h"
#include "register_image.h"
#include "register_session.h"
#include "table_apply.h"

namespace {

using namespace ferli;

struct Register {
  Register() {
    session.LoadFile("/nonexistent/ferli_m.fer");
    bench::ProgramFullRegister();
  }
  RecordingPanel panel;
  RegisterSession session{&panel};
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
    const int result = ApplyTableTexts(full.session, grid, {});
    if (result != kApplied) state.SkipWithError("the table was refused");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CheckAndApply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
