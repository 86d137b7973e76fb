#include "programming_functions.h"

#include "function_dispatcher.h"

namespace ferli {

// Until their dialogues exist these functions answer as the catch-all does.
void CurrencyFunction() { CatchAllFunction(); }
void TextLinesFunction() { CatchAllFunction(); }
void OperatorFunction() { CatchAllFunction(); }
void CommissionFunction() { CatchAllFunction(); }
void ChangePinFunction() { CatchAllFunction(); }
void SettingsFunction() { CatchAllFunction(); }

}  // namespace ferli
