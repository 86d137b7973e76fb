// Function 102: articles with prices, print mode, counter and combination
// item, chosen by their key.
#pragma once

namespace ferli {

void ArticleFunction();        // 102: code prompt, then the article dialogue
void ArticleKeySelection();    // every key while the dialogue runs (mode "9")
void ResetArticleDialogue();   // the dialogue's rest state

}  // namespace ferli
