// Power-up vote over the values the register keeps three times, so that a
// write interrupted between the copies (or a demo-mode booking, which changes
// only the first copy) is set back to agreement.
#pragma once

namespace ferli {

// Switches demo mode off in all three copies (and saves the SystemBlock),
// then votes every TripleValue of the WorkingSet and of the CounterTable.
// Each corrected triple adds 1 to the repair count ("KORREKTUR"). The
// counter entries are loaded and saved one by one; everything else is left
// in the WorkingSet for the caller to save.
void MajorityRepair();

}  // namespace ferli
