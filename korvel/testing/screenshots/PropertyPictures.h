#pragma once

#include <QString>

class MainWindow;

// Writes the pictures of the property views into the folder, from the main
// window showing the sample project:
//   korvel-properties-dock.png          the window with the Gateway node in the Properties dock
//   korvel-properties-dock-task.png     the same with the Gateway's task Dispatcher
//   korvel-node-configuration.png       the Gateway's node configuration dialog on its Link Ports tab
// Returns the number of pictures that could not be written.
int takePropertyPictures(MainWindow &window, const QString &folder);
