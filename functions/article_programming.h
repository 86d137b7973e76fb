// SPDX-License-Identifier: GPL-3.0-or-later
// Function 102: articles with prices, print mode, counter and combination
// item, chosen by their key.
#pragma once

#include <cstdint>

namespace ferli {

// The largest price the article dialogue takes; 65500 or more is refused
// with "ZAHL ZU GROSS".
inline constexpr uint32_t kLargestPrice = 65499;

void ArticleFunction();       // 102: code prompt, then the article dialogue
void ArticleKeySelection();   // every key while the dialogue runs (mode "9")
void ResetArticleDialogue();  // the dialogue's rest state

}  // namespace ferli
