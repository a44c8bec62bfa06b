#pragma once

#include <QString>

class QTextEdit;

// The workbench's pages of source files, as the model opens them: the program's
// main window, a stand-in in the tests.
class PXSourcePages
{
public:
    virtual ~PXSourcePages() = default;
    // Opens (or finds) the page of the file, watched for the body; returns the
    // page's text editor, or null when no page could be made.
    virtual QTextEdit *openFile(const QString &path, bool makeCurrent, const QString &bodyName) = 0;
};
