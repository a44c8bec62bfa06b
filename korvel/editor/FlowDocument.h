#pragma once

#include "editor/FunctionDefinitionInfo.h"
#include "editor/SourceAnalysis.h"

#include <QString>
#include <QTextDocument>

#include <memory>

class QTimer;

// The text of one source file, kept analysed while it is edited: each change
// re-scans only the edited stretch at once (definitions that it destroys are
// reported with functionRemoved then), and the parse 100 ms after the last
// change reports the definitions it builds with functionAdded. The text read
// at construction is scanned when the document first gets its layout.
class FlowDocument : public QTextDocument
{
    Q_OBJECT
public:
    // Reads the file at path when it exists. The body name is the body the
    // file was opened for, empty for none.
    FlowDocument(QObject *parent, const QString &path, const QString &bodyName);
    // Reports every definition still standing as removed.
    ~FlowDocument() override;

    QString path() const { return m_path; }
    QString bodyName() const { return m_bodyName; }
    // While set, each scan lets pending events other than user input run
    // between tokens, so that a window stays painted during a long scan.
    void setProcessEventsOnScan(bool on) { m_analysis->processEventsOnScan = on; }
    // The character position of the last terminal of a definition that this
    // document reported; -1 for none.
    int lastTerminalPosition(const ParseNode *definition) const;

public slots:
    void scan(int position, int charsRemoved, int charsAdded);
    void parse();

signals:
    void functionAdded(FunctionDefinitionInfo function);
    void functionRemoved(QString name);

private:
    void readFile();

    QString m_path;
    QString m_bodyName;
    std::unique_ptr<SourceAnalysis> m_analysis;
    QTimer *m_parseTimer;
};
