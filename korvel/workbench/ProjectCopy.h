#pragma once

#include <QString>

class PXProject;

// Save Project As: the open project under a new name in a new folder.
namespace ProjectCopy {

// Copies the project's Source and Include folders, all they hold but the
// trash, into the folder of projectPath (as FolderCopy copies: the copy holds
// them as the original does, or the failure names what it could not make so),
// moves the project there (a relative
// RTOS folder is rewritten to name the same folder from there) and saves its system description and project
// file in the new place. A folder that exists or lies inside the project's own
// folder is refused. Every failure is shown through the prompt and gives false;
// the project then keeps its old place, and what the copy made is removed again.
// So it is when a signal (SIGTERM, SIGINT, SIGHUP and the like) ends the designer
// before the copy is saved whole; once it is, the copy stays.
bool saveAs(PXProject *project, const QString &projectPath);

} // namespace ProjectCopy
