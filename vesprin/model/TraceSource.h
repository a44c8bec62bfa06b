#pragma once

// Where a request to open a trace file comes from.
enum TraceSource {
    FROM_TRACER = 0,   // the open dialog and the recent lists of the main window
    FROM_CMDLINE = 1,  // a command-line argument
    FROM_RECEIVER = 2  // a path forwarded by a second instance
};
