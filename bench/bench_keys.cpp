// Key steps per second through the register: number entry, operator keys
// and Reset, as the console register and the front panel feed them.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
