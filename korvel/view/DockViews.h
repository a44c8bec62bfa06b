#pragma once

class MainWindow;

// Puts the Files, Nodes, Entities, Bodies and Mem-Groups views into their docks
// of the main window, in place of the frame's empty trees, and binds them to
// each project the window opens until it closes.
void installDockViews(MainWindow &window);
