// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time hooks of the register core: listeners hear every event in the
// order they came, and a request that nobody takes stops a debug build.
#include "core_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace ferli {
namespace {

std::string gHeard;

void Heard(char listener, const uint8_t* line) {
  gHeard += listener;
  for (; *line != 0; ++line) gHeard += static_cast<char>(*line);
}
void First(const uint8_t* line) { Heard('1', line); }
void Second(const uint8_t* line) { Heard('2', line); }

TEST(CoreHooks, ListenersHearEachEventOnceInTheOrderTheyCame) {
  Listeners<const uint8_t*> printed;
  const uint8_t line[] = "BIER";
  gHeard.clear();
  printed.Notify(line);  // nobody listens: nothing happens
  EXPECT_EQ(gHeard, "");

  printed.Add(First);
  printed.Add(Second);
  printed.Add(First);
  printed.Notify(line);
  EXPECT_EQ(gHeard, "1BIER2BIER");

  printed.Remove(First);
  gHeard.clear();
  printed.Notify(line);
  EXPECT_EQ(gHeard, "2BIER");
}

int gTaken = 0;
void Take() { ++gTaken; }

TEST(CoreHooks, ARequestGoesToItsTakerAndNobodyTakingItIsAFault) {
  Request<> request;
  EXPECT_DEBUG_DEATH(request(), "nobody takes");

  gTaken = 0;
  request.Take(Take);
  request();
  EXPECT_EQ(gTaken, 1);

  request.Release();
  EXPECT_DEBUG_DEATH(request(), "nobody takes");
  EXPECT_EQ(gTaken, 1);
}

}  // namespace
}  // namespace ferli
