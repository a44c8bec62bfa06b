#pragma once

#include "timetruth/CounterForm.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <vector>

class DrawRandom;

// A span of true time in seconds.
struct TimeSpan {
    double from = 0.0;
    double to = 0.0;
    bool contains(double t) const { return t >= from && t < to; }
};

// One node of a drawn system: its identity in its trace, its clock and the counters that
// carry it, the span its trace covers, the stretches in which it hears nothing and those
// in which its trace logs no packet events. Outside its trace's span, and in those
// stretches, it sends, passes on and receives packets without recording them.
struct SystemNode {
    int id = 1;
    int idWidth = 8;                 // 8, or 16 written as wideIds
    bool notifications = true;       // its trace holds the -4, -5 and -6 events
    double clockBase = 0.0;          // its clock's reading at true time 0, s
    double drift = 0.0;              // its clock's rate error: it reads (1 + drift) s per s
    // How its events carry the clock: by default a low counter at 1 GHz under a high
    // counter of seconds.
    CounterForm counters = CounterForm::twoCounters(1000000000u, 1);
    quint16 numberStep = 1;          // how far its packet numbers move on from one packet it sends to the next
    // Numbers each flow it sends in a sequence of its own (from the flow's first number),
    // so that packets to different receivers carry the same numbers.
    bool numbersPerFlow = false;
    // Packet events its trace holds before its first task switch (at most those of the
    // trace's first `longestOpening` s; the int's largest: all of those); 0: the trace
    // opens with a task switch.
    int leadingPacketEvents = 0;
    double longestOpening = 0.3;
    // Most true seconds between two of its task switches.
    double longestQuiet = std::numeric_limits<double>::infinity();
    TimeSpan trace;                  // true time its trace covers: it records only then
    std::vector<TimeSpan> deaf;      // true time in which packets reaching it are lost there
    std::vector<TimeSpan> silent;    // true time in which its trace logs no packet events
    std::vector<TimeSpan> idle;      // true time in which its trace logs no task switches
    bool switchesTasks = true;       // its trace holds task switches; without, only packet events

    double clockAt(double t) const { return clockBase + t * (1.0 + drift); }
    // Its clock at true time t, in whole nanoseconds.
    quint64 clockNs(double t) const;
    // The ticks of its finest counter since the counters were zero, at a clock reading.
    quint64 ticksAt(quint64 clockNs) const;
    // A tick of its finest counter, in ns.
    double tickNs() const { return 1e9 / static_cast<double>(counters.tickHz()); }
    // The packets it sends before its numbers come round again.
    qint64 roundPackets() const;
    bool hears(double t) const;
    bool records(double t) const { return trace.contains(t); }
    bool logsPackets(double t) const;
    // The end of the idle stretch that holds t, or t outside them.
    double pastIdle(double t) const;
    // Deaf for 1.05 to 1.5 times `round` s, starting after `from` + `margin` and ending
    // before `to` - `margin`.
    void drawLongDeafness(DrawRandom& random, double round, double from, double to, double margin);
    // In three nodes of ten, one or two deaf stretches of 0.05 to `longest` s, starting
    // between `from` and `to`.
    void drawShortDeafness(DrawRandom& random, double from, double to, double longest);
};

// Packets that one node sends to another at a steady rate, hop by hop along a route.
struct PacketFlow {
    std::vector<int> route; // node indices, sender first, receiver last
    double rate = 100.0;    // packets per second
    TimeSpan sending;       // true time in which the sender sends them
    quint16 firstNumber = 0; // the number of its first packet, where its sender numbers per flow
    int sendingTask = 1;     // the local ID of the sender's task that sends them (1 to 254)

    static PacketFlow steady(std::vector<int> route, double rate, TimeSpan sending);
};

// How the senders of a system spread their flows over their tasks: every flow of a sender
// from its task 1; each flow from a task of its own; or each from one of fewer tasks than
// the sender has flows, so that two flows or more share one.
enum class TaskForm { OneTask, TaskPerFlow, SharedTasks };

// A multi-node system whose traffic a seed draws: nodes, routes and the views of it that
// are asked for their arrows. Each node numbers the packets it sends in one 16-bit
// sequence over all its flows, from its first number on, by its number step (or, where
// it numbers per flow, in one such sequence per flow).
struct PacketSystem {
    QString family;      // the kind of system: topology, or the name of a fixed set
    QString description; // one line on what was drawn
    std::vector<SystemNode> nodes;
    std::vector<PacketFlow> flows;
    std::vector<quint16> firstNumber; // per node
    double lossRate = 0.0;           // chance that a hop loses a packet
    double latencyMin = 50e-6;       // s per hop
    double latencyMax = 200e-6;      // s per hop; spread enough to reorder close packets
    double notificationDelay = 20e-6; // s, most that a notification follows its event
    double switchRate = 100.0;       // task switches per second on every node
    std::vector<std::vector<int>> views; // node indices in view order
    quint64 trafficSeed = 1;

    // A random member: a chain, star, ring or mesh of 2 to 12 nodes, each trace with or
    // without notifications, numbers that wrap, lost packets, drift and offsets, and in
    // about half the members a node deaf for longer than a round of a sender it hears;
    // the flows leave from their senders' tasks in one of the task forms.
    static PacketSystem draw(quint64 seed);

    // How the fixed sets give their traces notifications: as the set is told, all, none.
    enum class Notified { AsTold, All, None };
    // A ring of 4, each node sending to the next at 2,659 packets/s for 28 s, each
    // deaf for a stretch longer than a round; two nodes viewed. Told without notifications.
    static PacketSystem deafRing(Notified notified);
    // Two nodes sending each other 4,000 packets/s for 36 s; told with one trace
    // without notifications.
    static PacketSystem bothWays(Notified notified);
    // A sender of 4,000 packets/s for 60 s and a receiver that hears it only from 10 to
    // 12 s and from 30 to 32 s; told with notifications on the sender alone.
    static PacketSystem deafReceiver(Notified notified);
    // Every fixed set as told, and with all and with none of its traces notified where
    // that differs.
    static std::vector<PacketSystem> fixedSets();

    // The set as told, or with every trace's notifications given or taken (and its
    // family named so); the description written anew.
    PacketSystem notified(Notified how) const;
    // Every flow sends from `from` for `duration` s; each of the first `mayPause` flows,
    // in three of ten, only for a while within that.
    void drawSending(DrawRandom& random, size_t mayPause, double from, double duration);
    // The view of all nodes in a random order, and one to three views of random subsets
    // of at least two nodes.
    void drawViews(DrawRandom& random);
    // A task form, each in about a third of the members, and the tasks in it. Drawn from a
    // random source of its own, so that the rest of a member stays as it was drawn before
    // its flows had tasks.
    void drawSendingTasks(DrawRandom& random);
    // Gives every flow its sending task in the form, the tasks of a sender drawn from 1 to
    // 254, and names the family by the form unless it is one task.
    void giveSendingTasks(TaskForm form, DrawRandom& random);
    // The tasks that a node's flows leave from, each once, in increasing order.
    std::vector<int> sendingTasksOf(int node) const;
    // One line on the nodes, their traces and deaf stretches, and the flows.
    QString describe() const;
    // Packets per second that a node sends over all its flows.
    double sendingRate(int node) const;
    // "with", "without" or "mixed": whether the traces hold notifications.
    QString notificationForm() const;
    qint64 packetCount() const;
};
