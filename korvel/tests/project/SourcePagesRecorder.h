#pragma once

#include "PXSourcePages.h"

#include <QStringList>
#include <QTextEdit>

// Source pages that record every opening as "path|current|body" and show each
// file in one text editor, or fail to make a page when told so.
class SourcePagesRecorder : public PXSourcePages
{
public:
    QStringList opened;
    bool makesPages = true;
    QTextEdit editor;

    QTextEdit *openFile(const QString &path, bool makeCurrent, const QString &bodyName) override
    {
        opened << QStringLiteral("%1|%2|%3").arg(path, makeCurrent ? "current" : "", bodyName);
        return makesPages ? &editor : nullptr;
    }
};
