#pragma once

#include <QStringList>

class QDir;

// Copies the folder tree from into the new folder to (its parent must exist):
// every folder and plain file, hidden entries left out, an existing file never
// replaced. A symbolic link is copied as a link and never followed, so the copy
// neither reads outside the tree nor runs round a loop: a link to a place inside
// the tree points to the same place in the copy, any other link to where the
// original points. Returns the paths that could not be made in the copy.
QStringList copyDirectory(const QDir &from, const QDir &to);
