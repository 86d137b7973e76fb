// SPDX-License-Identifier: GPL-3.0-or-later
// Key steps per second through the register: number entry, operator keys
// and Reset, as the console register and the front panel feed them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "key_session.h"
#include "register_image.h"

namespace {

constexpr uint32_t kClock = 1797595200;

// Two operators with keys 1 and 2, so that operator keys are recognised.
void ProgramOperators() {
  for (uint8_t o = 0; o < 2; ++o) {
    ferli::LoadArea(ferli::Area::OperatorRecord, o);
    ferli::OperatorBytes(o)[ferli::op::kKeyNumber] = static_cast<uint8_t>(o + 1);
    ferli::SaveArea(ferli::Area::OperatorRecord, o);
  }
  ferli::DeriveConfiguration();
}

// One key step of the core alone: the key, the handler, the cycle.
void CoreKey(uint8_t code) {
  ferli::FeedKeyCode(code);
  ferli::KeyHandler();
  ferli::RegisterCycle();
}

void BM_CoreKeySteps(benchmark::State& state) {
  ferli::KeySession session(kClock);
  session.Start("");
  ProgramOperators();
  const std::string mix = "123.4k5l";
  uint8_t operatorKey = 1;
  for (auto _ : state) {
    for (const char c : mix) CoreKey(static_cast<uint8_t>(c));
    ferli::PresentOperatorKey(operatorKey);
    ferli::RegisterCycle();
    operatorKey = operatorKey == 1 ? 2 : 1;
    session.TakePrinted();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mix.size() + 1));
}
BENCHMARK(BM_CoreKeySteps);

// The same mix through the console register's steps, panel refresh included.
void BM_SessionKeySteps(benchmark::State& state) {
  ferli::KeySession session(kClock);
  session.Start("");
  ProgramOperators();
  std::vector<ferli::KeyStep> steps;
  std::string error;
  ferli::ParseKeyScript("123.4k5l{K1}123.4k5l{K2}", steps, error);
  for (auto _ : state) {
    for (const ferli::KeyStep& step : steps) session.Run(step);
    session.TakePrinted();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(steps.size()));
}
BENCHMARK(BM_SessionKeySteps);

// Three articles on three counters, the way a festival stand sells.
void ProgramThreeCounters() {
  const char* names[] = {"BIER", "WURST", "COLA"};
  for (uint8_t a = 0; a < 3; ++a) {
    uint8_t* article = ferli::ArticleBytes(a);
    ferli::SetDeviceText(article + ferli::art::kName, ferli::prog::kTextSize, names[a]);
    article[ferli::art::kCounter] = a;
    article[ferli::art::kValidPrices] = 1;
    for (unsigned level = 0; level < 3; ++level) {
      ferli::WriteTripleU16(ferli::PriceBytes(a, level), static_cast<uint16_t>(250 + 50 * a));
    }
    ferli::PutArticleOnKey(a, a);
  }
  ferli::DeriveConfiguration();
  ferli::SaveArea(ferli::Area::ProgrammingData);
}

// Receipts of ten units on three counters: ten vouchers, bookings, foot.
void BM_ReceiptsOfTenUnits(benchmark::State& state) {
  ferli::KeySession session(kClock);
  session.Start("");
  ProgramThreeCounters();
  const std::string receipt = "AAAABBBCCCe";
  std::size_t lines = 0;
  for (auto _ : state) {
    for (const char c : receipt) CoreKey(static_cast<uint8_t>(c));
    lines += session.TakePrinted().size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines_per_receipt"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceiptsOfTenUnits);

// Clearing the printer strip, as every key does: after a key that printed
// a receipt of ten vouchers, and after a key that printed nothing. Each
// clearing is timed on its own (manual time), so that printing the next
// receipt, and pausing the timer around it, is not in the figure. The count
// of receipts is fixed: the clearing alone would need millions of them to
// fill the benchmark's usual time.
void BM_ClearStripAfterReceipt(benchmark::State& state) {
  ferli::KeySession session(kClock);
  session.Start("");
  ProgramThreeCounters();
  const std::string receipt = "AAAABBBCCCe";
  for (auto _ : state) {
    for (const char c : receipt) CoreKey(static_cast<uint8_t>(c));
    session.TakePrinted();
    const auto start = std::chrono::steady_clock::now();
    ferli::ClearStrip();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_ClearStripAfterReceipt)->UseManualTime()->Iterations(100000);

void BM_ClearStripEmpty(benchmark::State& state) {
  ferli::KeySession session(kClock);
  session.Start("");
  for (auto _ : state) ferli::ClearStrip();
}
BENCHMARK(BM_ClearStripEmpty);

// The reference for the manual times: the two clock readings around nothing.
void BM_ReferenceManualTimingAlone(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_ReferenceManualTimingAlone)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
