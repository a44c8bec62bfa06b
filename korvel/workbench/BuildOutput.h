#pragma once

#include "build/BuildErrorParser.h"

#include <QObject>
#include <QTimer>

class QStandardItemModel;
class QPlainTextEdit;
class QTextEdit;
class QModelIndex;

// What the build runner prints, shown in the Output pane and, for every line that
// names a file and a line, in the Error List (columns Description, File, Line).
//
// Lines are taken in turns of the event loop, each turn for about
// turnMilliseconds: the rest of a big chunk of output follows in the next
// turns, so the window stays responsive however much make prints at once.
// Order is kept. The pane keeps the last historyLines lines; every line still
// reaches the Error List, and lines that the pane would drop again for the
// lines waiting behind them are never put into it.
class BuildOutput : public QObject
{
    Q_OBJECT
public:
    static constexpr int turnMilliseconds = 4;
    static constexpr int historyLines = 20000;
    // Where the File item of an error row keeps the folder of the make that
    // printed it.
    static constexpr int FolderRole = Qt::UserRole;

    BuildOutput(QPlainTextEdit *pane, QStandardItemModel *errors);

    // Appends whole lines at the end of the pane, wherever the user has put the
    // cursor; the pane keeps showing the end until the user scrolls away from it,
    // and again once the user is back at the end. The error lines among them
    // become rows of the list.
    void append(const QString &lines);
    // True while lines wait for a later turn.
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Clearing drops the lines that wait as well, and the pane follows the end again.
    void clearPane();
    void clearErrors();

    // The file of an error row (its File item) as a path: as printed when it is
    // absolute, else within the folder of the make that printed it, or within
    // the project folder when make named none.
    static QString errorFilePath(const QModelIndex &file, const QString &projectFolder);
    // Puts the editor's cursor at the start of line (from 1; 0 and below count
    // as 1, beyond the end as the last line), shows it and gives the editor the
    // keyboard focus.
    static void showLine(QTextEdit *editor, int line);
    static void showLine(QPlainTextEdit *editor, int line);

private:
    void showNextLines();
    // The pane's vertical range grows also on later turns, after a line wider
    // than the pane has brought the horizontal scroll bar and taken room from
    // the lines: while following, the pane goes back to its end each time.
    void scrollToEndWhileFollowing();
    void noteWhetherFollowing(int value);
    // Takes the next few waiting lines: lists their errors and puts them into
    // the pane.
    void showLineGroup();
    // Keeps the last historyLines lines of the pane.
    void dropOldestLines();
    void appendError(const QString &line);

    QPlainTextEdit *m_pane;
    QStandardItemModel *m_errors;
    BuildErrorParser m_errorParser;
    // Lines not shown yet: the text from m_pendingStart on, m_pendingLines
    // line ends.
    QString m_pending;
    int m_pendingStart = 0;
    int m_pendingLines = 0;
    QTimer m_nextTurn;
    // True until the pane is scrolled to anywhere but its end.
    bool m_followingEnd = true;
};
