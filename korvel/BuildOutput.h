#pragma once

#include "build/BuildErrorParser.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTimer>

class QStandardItemModel;
class QTextBrowser;
class QPlainTextEdit;
class QTextEdit;
class QModelIndex;

// What the build runner prints, shown in the Output pane and, for every line that
// names a file and a line, in the Error List (columns Description, File, Line).
//
// Lines are shown at most linesPerTurn at a time: the rest of a big chunk of
// output follows in the next turns of the event loop, so the window stays
// responsive however much make prints at once. Order is kept.
class BuildOutput : public QObject
{
    Q_OBJECT
public:
    static constexpr int linesPerTurn = 100;
    // Where the File item of an error row keeps the folder of the make that
    // printed it.
    static constexpr int FolderRole = Qt::UserRole;

    BuildOutput(QTextBrowser *pane, QStandardItemModel *errors);

    // Appends whole lines at the end of the pane, wherever the user has put the
    // cursor; the pane keeps showing the end while it was showing it. The error
    // lines among them become rows of the list.
    void append(const QString &lines);
    // True while lines wait for a later turn.
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Clearing drops the lines that wait as well.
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
    void show(const QString &lines);
    void appendErrors(const QString &lines);

    QTextBrowser *m_pane;
    QStandardItemModel *m_errors;
    BuildErrorParser m_errorParser;
    QTextCharFormat m_format;
    // Lines not shown yet: the text from m_pendingStart on.
    QString m_pending;
    int m_pendingStart = 0;
    QTimer m_nextTurn;
};
