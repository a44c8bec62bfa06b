#pragma once

#include <limits>

// What the packets two nodes share admit of the offset of their clocks (the amount to add
// to b's times to put them on a's time line), one constant over the time they span: a
// packet that passed a first reaches b no earlier than it left a, so the offset is at
// least `low`; one that passed b first puts it at most at `high`. Where packets of one
// direction alone bound it, their bound is where their hull passes the middle of their
// time: drifting clocks move the packets at the ends apart by the drift, which a constant
// cannot follow. Where the bounds cross
// (low > high) no constant keeps every packet after its sending: clocks that drift apart
// over a long trace, or packets paired a round apart.
struct OffsetWindow {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    bool crossed() const { return low > high; }
    // Bounded by packets of both directions.
    bool bothWays() const
    {
        return low > -std::numeric_limits<double>::infinity() && high < std::numeric_limits<double>::infinity();
    }
};
