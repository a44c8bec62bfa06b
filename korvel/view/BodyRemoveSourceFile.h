#pragma once

#include <QList>
#include <QString>
#include <QUndoCommand>

class PXBody;

// Takes a source file out of a body, which drops the functions found in it;
// undo puts the file back in its places in the body's list. The functions come
// back when the file's parse reports them again.
class BodyRemoveSourceFile : public QUndoCommand
{
public:
    BodyRemoveSourceFile(PXBody *body, const QString &fileName);

    void redo() override;
    void undo() override;

private:
    PXBody *m_body;
    QString m_fileName;
    // Where the body listed the file (a file may be listed twice), in order.
    QList<int> m_positions;
};
