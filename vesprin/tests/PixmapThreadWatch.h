#pragma once

// Counts what is done to pixmaps off the application's thread: a pixmap made empty,
// copied, assigned or destroyed there. Pixmaps belong to the GUI thread alone. A test program
// that compiles PixmapThreadWatch.cpp has QPixmap's constructors, assignment and
// destructor replaced by ones that count before they call Qt's own.
namespace PixmapThreadWatch {

// The uses off the application's thread since the program started or the last reset.
int offGuiThreadUses();
void reset();

} // namespace PixmapThreadWatch
