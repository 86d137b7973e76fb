#include "article_programming.h"

#include "function_dispatcher.h"
#include "register_state.h"

namespace ferli {

// Until the article dialogue exists, function 102 answers as the catch-all.
void ArticleFunction() { CatchAllFunction(); }
void ArticleKeySelection() { gImage.run.mode = kModeIdle; }
void ResetArticleDialogue() { gImage.run.articleStep = 17; }

}  // namespace ferli
