// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer meter that the window's progress and the console's bar count
// with: bytes done out of the transfer's total, and the time left.
#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "transfer_engine.h"
#include "transfer_meter.h"
#include "transfer_protocol.h"

namespace ferli {
namespace {

// The meter counts a readout's bytes as the engine reads them (the first
// byte tells the form) and a macro's bytes as their right echoes come.
TEST(TransferMeterTest, CountsReadoutBytesAndRightEchoesOutOfTheirTotals) {
  using Before = TransferMeter::Before;
  TransferMeter readout;
  EXPECT_TRUE(readout.Received(Before{link_state::kReceiving, kPhaseReceiving, 0, '('}, kShortFormMarker, false));
  EXPECT_EQ(readout.Kind(), TransferKind::kReadout);
  EXPECT_EQ(readout.Total(), kShortReadoutBytes);
  EXPECT_TRUE(readout.Received(Before{link_state::kReceiving, kPhaseReceiving, 99, '('}, 7, false));
  EXPECT_EQ(readout.Done(), 100u);
  EXPECT_FALSE(readout.Received(Before{link_state::kReceiving, kPhaseReceiving, kShortReadoutBytes, '('}, 7, false));
  readout.Restart();
  EXPECT_TRUE(readout.Received(Before{link_state::kReceiving, kPhaseReceiving, 0, '('}, 2, false));
  EXPECT_EQ(readout.Total(), kFullReadoutBytes);

  test::ScratchFolder folder;
  TransferMeter macro;
  macro.ExpectMacro(folder.Write("m.tst", "l1\r\n23$ignored"));
  EXPECT_EQ(macro.Total(), 5u);  // l, 1, 2, 3 and "$"
  EXPECT_TRUE(macro.Ticked(Before{link_state::kFirstMacroByte, 0, 0, 0}, true));
  EXPECT_FALSE(macro.Received(Before{link_state::kSendingMacro, 0, 0, 'l'}, 'x', true));  // sent again
  EXPECT_TRUE(macro.Received(Before{link_state::kSendingMacro, 0, 0, 'l'}, 'l', true));
  EXPECT_EQ(macro.Done(), 2u);
  EXPECT_EQ(macro.Kind(), TransferKind::kMacro);
}

TEST(TransferMeterTest, TimeLeftAtTheLineRateFirstThenAtTheRateSeen) {
  // A readout at 9600 baud: 65536 bytes of 10 bits.
  EXPECT_NEAR(SecondsLeft(TransferKind::kReadout, 0, 65536, 0.0), 68.27, 0.01);
  EXPECT_NEAR(SecondsLeft(TransferKind::kMacro, 0, 960, 0.5), 2.0, 0.01);  // a byte and its echo
  EXPECT_NEAR(SecondsLeft(TransferKind::kReadout, 4800, 65536, 2.0), 25.3, 0.01);
  EXPECT_EQ(SecondsLeft(TransferKind::kReadout, 65536, 65536, 68.0), 0.0);
  EXPECT_EQ(ProgressText(12288, 65536, 55.2), "12288 von 65536 Bytes, noch 56 s");
  EXPECT_EQ(ProgressText(65536, 65536, 0.0), "65536 von 65536 Bytes, noch 0 s");
}

}  // namespace
}  // namespace ferli
