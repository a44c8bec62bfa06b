#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>
#include <QUndoCommand>

// The calls that one interaction drawn in the application diagram wrote into the
// sources of the bodies ("insert interaction"), as one step of the diagram's
// history. Pushed after they were written, so its first redo does nothing; undo
// takes each call out of its source again and redo writes it back where it
// was. The arrows follow the sources when they are parsed again. A call edited
// since it was written is left as it stands, and the user is told; one already
// taken out in its source page, or whose source is gone, is passed over.
class InsertInteraction : public QUndoCommand
{
public:
    // Each cursor selects one call as written.
    explicit InsertInteraction(const QList<QTextCursor> &calls);

    void undo() override;
    void redo() override;

private:
    struct Call
    {
        // Follows the edits around the call; it selects the call while it is written.
        QTextCursor place;
        QString text;
        bool written = true;
    };

    QList<Call> m_calls;
    bool m_pushed = false;
};
