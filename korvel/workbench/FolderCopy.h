#pragma once

#include <QStringList>

class MadePaths;
class QDir;

// Copies the folder tree from into the new folder to (its parent must exist):
// every folder, plain file and link, hidden ones too (but for the temporary
// files of saves), an existing file never replaced. A file appears in the copy
// only once it is whole, with the permissions of the original. A symbolic link is copied as a link and never followed, so the copy
// neither reads outside the tree nor runs round a loop: a link to a place inside
// the tree points to the same place in the copy, any other link (a broken one
// too) to where the original points. Returns the paths that could not be made in
// the copy, among them those of pipes, sockets and devices. The entries of the
// tree whose paths are left out are not copied. The paths the copy made, each
// folder before what it holds, are noted in made when it is not null, each as it
// is made.
QStringList copyDirectory(const QDir &from, const QDir &to, const QStringList &leftOut = QStringList(),
                          MadePaths *made = nullptr);
