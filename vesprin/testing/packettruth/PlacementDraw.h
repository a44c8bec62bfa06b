#pragma once

#include "packettruth/PacketSystem.h"

class DrawRandom;

// The steps of the placement family's draw that its shape families share.
namespace Placement {

inline constexpr double flowStart = 2.0;     // true s at which the flows begin
inline constexpr double longestQuiet = 0.25; // s between task switches at most, well within what any counter tells

// Any counter form of the family: a low counter of 16 kHz to 2 GHz under a high counter
// of seconds, one counter of 16 kHz to 1 GHz, or a free-running low counter.
CounterForm anyForm(DrawRandom& random);
// A 16 or 32 kHz counter, under a high counter of seconds or alone.
CounterForm slowForm(DrawRandom& random);
// n nodes of random ids, counter forms, clocks, drift, number steps and notifications;
// in three members of four, one slow node beside a fast one.
void drawNodes(PacketSystem& system, int n, DrawRandom& random);
// Half the senders start near the end of the numbers, to wrap soon.
void drawFirstNumbers(PacketSystem& system, DrawRandom& random);
// Loss, latency of a hop (at most 0.5 ms), notification delay and task switch rate.
void drawLinksAndTasks(PacketSystem& system, DrawRandom& random);
// Keeps the counters of a trace that opens with packet events from starting again in its
// opening (its first `longestOpening` s and 50 ms more).
void keepOpeningWhole(SystemNode& node);

} // namespace Placement
