/*
 * Decides whether a build goes on: a nonzero setting lets it through unasked, otherwise the prompt
 * answers and its answer may be stored.
 */
#include "build/BuildQuestion.h"

#include "project/PXPrompt.h"
#include "project/PXSettings.h"

namespace BuildQuestion {

bool goOn()
{
    PXSettings *settings = PXSettings::instance();
    const int stored = settings->buildDontAsk();
    if (stored != 0)
        return true;
    bool dontAskAgain = false;
    const int answer = PXPrompt::instance()->confirmBuild(&dontAskAgain) ? 1 : 0;
    if (dontAskAgain)
        settings->setBuildDontAsk(answer);
    return answer != 0;
}

} // namespace BuildQuestion
