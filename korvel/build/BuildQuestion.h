#pragma once

// The question before a build or run saves every modified file.
namespace BuildQuestion {

// True when the build may go on. While the setting "BuildDontAsk" is 0 the user
// is asked through the prompt, and an answer given with "Don't ask again." is
// kept there (Yes as 1, No as 0, which asks again next time); any other value is
// taken as the answer without asking.
bool goOn();

} // namespace BuildQuestion
