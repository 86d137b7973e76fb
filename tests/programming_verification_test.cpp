// SPDX-License-Identifier: GPL-3.0-or-later
// A programming followed by its check, tick by tick and byte by byte,
// against a register on the other end of the line that echoes the macro,
// takes the clock and answers the readout with a memory the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line_exchange.h"
#include "link_controller.h"
#include "little_endian.h"
#include "pc_clock.h"
#include "programming_accessors.h"
#include "recording_panel.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scratch_folder.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Outcome = RegisterLink::Verification::Outcome;

// A small state machine in place of the register: it moves on with each byte it gets and returns
// what goes back down the line. A test fills stream before the programming starts; acks collects
// what follows the readout.
class CheckedRegister {
 public:
  Bytes stream;               // its readout, check byte included
  std::vector<uint8_t> acks;  // bytes that came after the readout

  Bytes Answer(uint8_t b) {
    switch (mode_) {
      case Mode::Idle:
        if (b == kHandshakeRequest) mode_ = Mode::Connected;
        return b == kHandshakeRequest ? Bytes{kHandshakeAnswer} : Bytes{};
      case Mode::Connected:
        // The readout request is not echoed; the whole stream goes back in one answer. In Typing
        // or Clock the same byte value would be echoed as data, so it counts as a request only
        // here.
        if (b == kReadoutRequest) {
          mode_ = Mode::ReadOut;
          return stream;
        }
        if (b == kClockFollows) {
          mode_ = Mode::Clock;
          clockBytes_ = 0;
        } else {
          // A macro end straight after the handshake closes the connection, while one that ends
          // typed bytes leads back to Connected.
          mode_ = b == kMacroEnd ? Mode::Idle : Mode::Typing;
        }
        return {b};
      case Mode::Typing:
        if (b == kMacroEnd) mode_ = Mode::Connected;  // the clock may follow
        return {b};
      case Mode::Clock:
        // The sixth clock byte is still echoed, then the connection is over, and the PC needs a
        // new handshake before it can ask for the readout.
        if (++clockBytes_ == 6) mode_ = Mode::Idle;
        return {b};
      case Mode::ReadOut:
        // The single byte after the readout is taken as its acknowledgement whatever its value;
        // the tests compare it.
        acks.push_back(b);
        mode_ = Mode::Idle;
        return {};
    }
    return {};
  }

 private:
  enum class Mode { Idle, Connected, Typing, Clock, ReadOut };
  Mode mode_ = Mode::Idle;
  int clockBytes_ = 0;
};

class ProgrammingVerification : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    SetPcClock([] { return 1709474709u; });
    session.LoadFile(folder.Path("none.fer"));
    session.Settings().readoutFolder = folder.Folder().string() + "/";
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    SetExchangeRate(10500);
    session.ProgrammingDataChanged(DataChange::kEdited);
  }
  void TearDown() override { SetPcClock(nullptr); }

  // The PC's memory as a full readout, changed as the test says.
  Bytes Readout(const std::function<void(uint8_t*)>& change) const {
    Bytes memory(gImage.deviceMemory.begin(), gImage.deviceMemory.end());
    // The change comes before the sum, so a changed readout still has a fitting check byte and
    // differs only in content. The pointer reaches no further than the device memory; the rest is
    // filled with zeros afterwards.
    change(memory.data());
    memory.resize(kFullReadoutBytes - 1, 0);
    unsigned sum = 0;
    for (const uint8_t b : memory) sum += b;
    memory.push_back(static_cast<uint8_t>(sum));
    return memory;
  }

  void Deliver(std::optional<uint8_t> fromPc) { Exchange(link, reg, fromPc); }
  // Ticks until the programming and its check are over, at most limit.
  int RunUntilDone(int limit) {
    // The state is looked at after the tick's byte has been exchanged. Running out of ticks gives
    // limit + 1, so with 2000 a result of 2001 fails the callers' comparison.
    for (int tick = 1; tick <= limit; ++tick) {
      Deliver(link.Tick());
      if (!link.TransferInProgress()) return tick;
    }
    return limit + 1;
  }
  bool Shown(const std::string& line) const {
    return std::find(panel.messages.begin(), panel.messages.end(), line) != panel.messages.end();
  }

  ScratchFolder folder;
  RecordingPanel panel;
  RegisterSession session{&panel};
  RegisterLink link{session};
  CheckedRegister reg;
};

TEST_F(ProgrammingVerification, TheReadoutIsComparedAndAcknowledgedOnlyWithoutSalesData) {
  const struct {
    const char* what;
    std::function<void(uint8_t*)> change;
    Outcome outcome;
    bool acknowledged;
    std::vector<std::string> messages;
  } cases[] = {
      {"as sent", [](uint8_t*) {}, Outcome::kMatches, true, {}},
      {"a rate typed wrongly",
       [](uint8_t* m) { StoreU32(m + mem::kExchangeRate, 10050); },
       Outcome::kDiffers,
       true,
       {"Die Pr\374fung der Programmierung ergab eine Abweichung:", "Kurs: gesendet 1,0500, Kasse 1,0050",
        "Bitte programmieren Sie die Kasse erneut."}},
      {"sales on the register",
       [](uint8_t* m) { m[mem::kCounterTable + 100] = 3; },
       Outcome::kMatches,
       false,
       {"Die Kasse h\344lt Umsatzdaten. Der Datenabzug zur Pr\374fung",
        "wurde nicht quittiert, die Daten bleiben auf der Kasse.", "\"Hole Kassendaten\" sichert sie."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh register per case; otherwise acks would still hold the byte of an earlier case.
    reg = CheckedRegister{};
    reg.stream = Readout(c.change);
    ASSERT_TRUE(link.StartProgramAndVerify(folder.Path("kasse.fer")));
    EXPECT_EQ(link.LastVerification().outcome, Outcome::kRunning);
    EXPECT_LE(RunUntilDone(2000), 2000);
    EXPECT_EQ(link.LastVerification().outcome, c.outcome);
    EXPECT_EQ(reg.acks, c.acknowledged ? std::vector<uint8_t>{reg.stream.back()} : std::vector<uint8_t>{});
    EXPECT_EQ(link.LastVerification().acknowledged, c.acknowledged);
    // The loop does not empty this list, so equality also demands that lines of the previous case
    // are gone.
    EXPECT_EQ(panel.messages, c.messages);
    // A look only: the panel's register keeps its data and nothing is filed.
    EXPECT_EQ(ArticleOnKey(0), 0u);
    EXPECT_EQ(GetExchangeRate(), 10500u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"kasse.tst"});
  }
}

TEST_F(ProgrammingVerification, ADamagedReadoutOrAResetLeavesTheProgrammingUnverified) {
  reg.stream = Readout([](uint8_t*) {});
  // The flipped bit moves the sum by 16 while the check byte stays as it was, so the two no longer
  // agree.
  reg.stream[500] ^= 0x10;
  ASSERT_TRUE(link.StartProgramAndVerify(folder.Path("kasse.fer")));
  EXPECT_LE(RunUntilDone(2000), 2000);
  EXPECT_EQ(link.LastVerification().outcome, Outcome::kNotRead);
  EXPECT_TRUE(reg.acks.empty());
  EXPECT_TRUE(Shown("Der Datenabzug zur Pr\374fung der Programmierung war"));
  EXPECT_TRUE(Shown("Die Programmierung wurde nicht gepr\374ft."));

  // A readout started by hand ends the check.
  ASSERT_TRUE(link.StartProgramAndVerify(folder.Path("kasse.fer")));
  link.StartReadout();
  // No tick has run since the start, so the outcome has to change within the call itself.
  EXPECT_EQ(link.LastVerification().outcome, Outcome::kNotRead);
}

// The check's readout lets its bytes gather on the line as a readout to the
// archive does: from its first byte until its last 64.
TEST_F(ProgrammingVerification, TheCheckReadoutGathersLikeAnyReadout) {
  using namespace std::chrono_literals;
  const Bytes stream = Readout([](uint8_t*) {});
  ASSERT_TRUE(link.StartProgramAndVerify(folder.Path("kasse.fer")));
  int ticks = 0;
  for (; ticks < 2000 && gImage.run.linkState != link_state::kReceiving; ++ticks) {
    EXPECT_EQ(link.ReceiveGatherTime(), 0ms) << "programming and clock bytes are answered at once";
    Deliver(link.Tick());
  }
  ASSERT_LT(ticks, 2000);
  EXPECT_EQ(link.ReceiveGatherTime(), 0ms);
  const struct {
    std::size_t received;
    bool gathers;
  } steps[] = {{1, true}, {stream.size() - 65, true}, {stream.size() - 64, false}, {stream.size(), false}};
  std::size_t done = 0;
  for (const auto& step : steps) {
    for (; done < step.received; ++done) Deliver(link.ReceiveChar(stream[done]));
    EXPECT_EQ(link.ReceiveGatherTime(), step.gathers ? RegisterLink::kStreamGather : 0ms) << step.received;
  }
  EXPECT_LE(RunUntilDone(2000), 2000);
  EXPECT_EQ(link.LastVerification().outcome, Outcome::kMatches);
}

}  // namespace
}  // namespace ferli::test
