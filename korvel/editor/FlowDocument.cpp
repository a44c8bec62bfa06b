#include "editor/FlowDocument.h"

#include "editor/ParseNode.h"

#include <QFile>
#include <QTimer>

namespace {
const int parseDelayMs = 100;
} // namespace

FlowDocument::FlowDocument(QObject *parent, const QString &path, const QString &bodyName)
    : QTextDocument(parent)
    , m_path(path)
    , m_bodyName(bodyName)
    , m_analysis(std::make_unique<SourceAnalysis>(path))
    , m_parseTimer(new QTimer(this))
{
    readFile();
    m_parseTimer->setSingleShot(true);
    connect(m_parseTimer, &QTimer::timeout, this, &FlowDocument::parse);
    connect(m_analysis->parser(), &FlowParser::functionAdded, this, &FlowDocument::functionAdded);
    connect(m_analysis->parser(), &FlowParser::functionRemoved, this, &FlowDocument::functionRemoved);
    connect(this, &QTextDocument::contentsChange, this, &FlowDocument::scan);
}

// The definitions report their removal while the path and the body name are
// still there to identify the document.
FlowDocument::~FlowDocument()
{
    m_analysis.reset();
}

// The text up to the first NUL byte, decoded as UTF-8, with CR LF read as LF.
void FlowDocument::readFile()
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    setPlainText(QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void FlowDocument::scan(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsAdded)
    const QString text = toPlainText();
    const QString &old = m_analysis->text();
    // Some reports count the final paragraph separator as well; the lengths of
    // the two texts give the true extent of the change.
    int removed = qBound(0, charsRemoved, old.size() - position);
    int added = removed + text.size() - old.size();
    if (position < 0 || position > old.size() || added < 0 || position + added > text.size()) {
        position = 0;
        removed = old.size();
        added = text.size();
    }
    // A change of formats only.
    if (removed == added && old.midRef(position, removed) == text.midRef(position, added))
        return;
    m_parseTimer->stop();
    m_analysis->edit(position, removed, text.mid(position, added));
    // The events that the scan let run may have changed the text, and a change
    // made while one is being reported is reported to no one.
    if (m_analysis->processEventsOnScan && toPlainText() != m_analysis->text()) {
        scan(0, m_analysis->text().size(), 0);
        return;
    }
    m_parseTimer->start(parseDelayMs);
}

void FlowDocument::parse()
{
    m_analysis->parse();
}

int FlowDocument::lastTerminalPosition(const ParseNode *definition) const
{
    if (!definition)
        return -1;
    const ParseNode *last = const_cast<ParseNode *>(definition)->lastTerminal();
    return last ? last->position(last->ancestorShift()) : -1;
}
