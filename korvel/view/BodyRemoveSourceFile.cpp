#include "view/BodyRemoveSourceFile.h"

#include "project/PXBody.h"

BodyRemoveSourceFile::BodyRemoveSourceFile(PXBody *body, const QString &fileName)
    : m_body(body)
    , m_fileName(fileName)
{
}

void BodyRemoveSourceFile::redo()
{
    m_body->removeSourceFile(m_fileName);
}

void BodyRemoveSourceFile::undo()
{
    m_body->addSourceFile(m_fileName);
}
