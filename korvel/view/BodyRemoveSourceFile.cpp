/*
 * Removes a file from a body's list and, on undo, reinserts it at each place it held.
 */
#include "view/BodyRemoveSourceFile.h"

#include "project/PXBody.h"

BodyRemoveSourceFile::BodyRemoveSourceFile(PXBody *body, const QString &fileName)
    : m_body(body)
    , m_fileName(fileName)
{
}

void BodyRemoveSourceFile::redo()
{
    m_positions.clear();
    const QStringList files = m_body->sourceFiles();
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i) == m_fileName)
            m_positions.append(i);
    }
    m_body->removeSourceFile(m_fileName);
}

void BodyRemoveSourceFile::undo()
{
    // Ascending order matters: for a, b, a the positions are 0 and 2, and 2 is right only once 0
    // is filled.
    for (const int position : qAsConst(m_positions))
        m_body->addSourceFile(m_fileName, position);
}
