#pragma once

#include <sys/types.h>

// The process groups of the builds that run, kept where the handler of a signal
// that ends the designer (SIGTERM, SIGINT, SIGHUP and the like) can read them:
// such a signal ends every one of them as Stop does before the designer ends,
// so that no build writes into a project after its designer has gone.
namespace runningBuildGroups {

// From now on the signals after which the designer removes its temporary files
// end the running builds' groups first, giving them the grace time to end.
void endOnEndingSignals(int graceMilliseconds);

// Lists the group of a build that runs; returns its slot, or -1 when every
// slot is taken (the designer's own code still ends the group).
int list(pid_t group);
// Takes the group of the slot off the list.
void unlist(int slot);

// Ends every listed group as Stop does: asks every process of it to end, waits
// up to the grace time for its leader, and kills what is left. Async-signal-safe.
void endAll(int graceMilliseconds);

} // namespace runningBuildGroups
