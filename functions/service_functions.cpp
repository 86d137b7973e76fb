#include "service_functions.h"

#include "function_dispatcher.h"

namespace ferli {

// Until their dialogues exist these functions answer as the catch-all does.
void TestOrderFunction() { CatchAllFunction(); }
void ClearArticleCountersFunction() { CatchAllFunction(); }
void ClearOperatorCountersFunction() { CatchAllFunction(); }
void ClearAllDataFunction() { CatchAllFunction(); }
void ClearWithoutAskingFunction() { CatchAllFunction(); }
void SwapKeysFunction() { CatchAllFunction(); }
void CutterFaultFunction() { CatchAllFunction(); }
void SaveDataSetFunction() { CatchAllFunction(); }
void LoadDataSetFunction() { CatchAllFunction(); }
void InitDataSetsFunction() { CatchAllFunction(); }
void SetClockFunction() { CatchAllFunction(); }
uint8_t PendingLevels(unsigned, uint8_t& keyNumber) {
  keyNumber = 255;
  return 0;
}

}  // namespace ferli
