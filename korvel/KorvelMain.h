#pragma once

#include <functional>

class MainWindow;

// The designer from start to end: the application, its style and icon, the
// program's prompt, the main window with the parts that plug into it, the start-up
// project, the shown window and the event loop, whose exit code it returns.
// whenShown, when given, runs once right after the window is shown (benchmarks
// and pictures use it).
int korvelMain(int argc, char **argv, const std::function<void(MainWindow &)> &whenShown = {});

// Plugs the parts built in the layers above the frame into a new main window,
// as the designer does before its start-up project opens: the dock views, the
// source page, the diagram pages and the find bars.
void plugInLayers(MainWindow &window);
