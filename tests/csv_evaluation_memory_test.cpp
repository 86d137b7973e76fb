// SPDX-License-Identifier: GPL-3.0-or-later
// Evaluations of stored readouts built side by side in one process, without
// loading any of them into the running register, against the evaluation
// that `ferli evaluate` writes of the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "csv_evaluation.h"
#include "festival_readouts.h"
#include "readout_file.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli::test {
namespace {

// Everything of the running register that reading a memory could touch.
std::vector<uint8_t> RegisterBytes() {
  std::vector<uint8_t> bytes(gImage.deviceMemory.begin(), gImage.deviceMemory.end());
  auto add = [&bytes](const auto& area) { bytes.insert(bytes.end(), area.begin(), area.end()); };
  add(gImage.dataSetStore);
  const WorkingSet& w = gImage.working;
  add(w.programming);
  for (const OperatorSlot& slot : w.slots) {
    add(slot.record);
    add(slot.counters);
    add(slot.totals);
  }
  add(w.pinArea);
  add(w.priceTable);
  add(w.exchangeRate);
  add(w.systemBlock);
  add(gImage.run.recordBuffer);
  bytes.push_back(gImage.run.operatorMode);
  return bytes;
}

std::span<const uint8_t> DeviceMemoryOf(const std::string& readout) {
  return {reinterpret_cast<const uint8_t*>(readout.data()), mem::kDeviceMemorySize};
}

// The evaluation `ferli evaluate` writes of a file, with the settings given.
std::string CommandEvaluation(const ScratchFolder& scratch, const std::string& file, const std::string& settings) {
  const std::string output = scratch.Path(file + ".out.csv");
  Child evaluate({"--settings", settings, "evaluate", "-o", output, scratch.Path(file)});
  EXPECT_EQ(evaluate.Wait(), 0) << evaluate.Errors();
  return scratch.Read(file + ".out.csv");
}

TEST(EvaluationOfAMemory, TwoReadoutsSideBySideEqualWhatFerliEvaluateWrites) {
  ScratchFolder scratch;
  ASSERT_TRUE(scratch.Made());
  // Two registers of different tenants, devices, operators and journals.
  const std::vector<std::string> files = {"bier.GOBD", "crepes.GOBD"};
  const std::vector<std::string> readouts = {Readout(StandOneSecondRegister()), Readout(Crepes())};
  for (std::size_t i = 0; i < files.size(); ++i) scratch.Write(files[i], readouts[i]);
  const std::string plain = scratch.Write("plain.ini", "");
  const std::string restoring = scratch.Write("restoring.ini", "RESTAURIEREN=JA\r\n");

  // The running register holds something else entirely.
  gImage = RegisterImage{};
  PowerUp();
  const std::vector<uint8_t> before = RegisterBytes();

  std::vector<std::string> plainEvaluations;
  for (const bool restoreJournal : {false, true}) {
    SCOPED_TRACE(restoreJournal ? "restoring" : "plain");
    std::vector<std::string> evaluations;
    std::vector<EvaluationTimes> times(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      evaluations.push_back(BuildEvaluation(DeviceMemoryOf(readouts[i]), restoreJournal, times[i]));
    }
    EXPECT_EQ(RegisterBytes(), before) << "reading a memory changed the running register";
    ASSERT_NE(evaluations[0], evaluations[1]);
    EXPECT_NE(times[0].firstRecordTime, "");

    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      const std::string command = CommandEvaluation(scratch, files[i], restoreJournal ? restoring : plain);
      EXPECT_FALSE(command.empty());
      EXPECT_TRUE(command == evaluations[i]) << "in-process evaluation differs from ferli evaluate";
    }
    if (restoreJournal) {
      EXPECT_NE(evaluations[0], plainEvaluations[0]) << "restoring reads the whole journal and marks empty names";
    } else {
      plainEvaluations = evaluations;
    }
  }
}

}  // namespace
}  // namespace ferli::test
