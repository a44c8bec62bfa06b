#include "editor/FlowDocument.h"

#include "editor/BackgroundLayout.h"
#include "editor/DocumentText.h"
#include "editor/FileWatch.h"
#include "editor/FlowDocumentHost.h"
#include "editor/OnDemandHighlighting.h"
#include "editor/ParseNode.h"
#include "editor/TokenHighlighter.h"
#include "editor/TabExpansion.h"
#include "files/AtomicFile.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTimer>

namespace {
const int parseDelayMs = 100;
const int sliceMs = 8;
const int reloadDelayMs = 500;
const char title[] = "Korvel";

// A text as the document gives it back once it holds it: each character at
// which the document breaks a line (a lone CR among them) becomes a line feed.
QString asDocumentGivesIt(QString text)
{
    const QChar lineBreaks[] = {QLatin1Char('\r'), QChar::ParagraphSeparator, QChar(0xFDD0), QChar(0xFDD1)};
    for (const QChar lineBreak : lineBreaks)
        text.replace(lineBreak, QLatin1Char('\n'));
    return text;
}
} // namespace

FlowDocument::FlowDocument(QObject *parent, const QString &path, const QString &bodyName, Filling filling)
    : QTextDocument(parent)
    , m_path(path)
    , m_bodyName(bodyName)
    , m_analysis(std::make_unique<SourceAnalysis>(path))
    , m_parseTimer(new QTimer(this))
    , m_sliceTimer(new QTimer(this))
    , m_filling(filling)
{
    connect(this, &QTextDocument::contentsChange, this, &FlowDocument::trackChange);
    // Scanned first at every change, the analysis holds the new text when the
    // highlighter reads it.
    connect(this, &QTextDocument::contentsChange, this, &FlowDocument::scan);
    connect(this, &QTextDocument::contentsChange, this, &FlowDocument::forgetSliceSource);
    // Attached while the document is still empty, the highlighter does not
    // set out to colour the whole text read below.
    if (SourceAnalysis::isAdaFile(path))
        m_highlighter = new adaHighlighter(this);
    else
        m_highlighter = new cHighlighter(this);
    m_highlighter->setTextSource([this] { return textInStep(); });
    connect(this, &QTextDocument::documentLayoutChanged, this, &FlowDocument::layoutChanged);

    auto file = std::make_unique<SourceFile>();
    if (file->read(path, &m_diskVersion)) {
        if (filling == FillAtOnce)
            setFileText(*file);
        else
            holdFileText(std::move(file));
        if (filling == FillWhenShown)
            QTimer::singleShot(0, this, &FlowDocument::fillText);
        m_fileWatch = new FileWatch(path, this);
        connect(m_fileWatch, &FileWatch::changed, this, &FlowDocument::fileChanged);
        m_reloadTimer = new QTimer(this);
        m_reloadTimer->setSingleShot(true);
        connect(m_reloadTimer, &QTimer::timeout, this, [this] {
            if (m_host)
                m_host->whenIdle(this, [this] { updateFile(); });
            else
                updateFile();
        });
    }
    m_parseTimer->setSingleShot(true);
    connect(m_parseTimer, &QTimer::timeout, this, &FlowDocument::parseSlice);
    m_sliceTimer->setSingleShot(true);
    connect(m_sliceTimer, &QTimer::timeout, this, &FlowDocument::scanSlice);
    connect(m_analysis->parser(), &FlowParser::functionAdded, this, &FlowDocument::functionAdded);
    connect(m_analysis->parser(), &FlowParser::functionRemoved, this, &FlowDocument::functionRemoved);
}

// The definitions report their removal while the path and the body name are
// still there to identify the document.
FlowDocument::~FlowDocument()
{
    m_analysis.reset();
    delete m_onDemand;
}

void FlowDocument::fillText()
{
    if (const std::unique_ptr<SourceFile> file = std::move(m_heldFile)) {
        setFileText(*file);
        if (m_heldTextInAnalysis)
            m_reportedSize = characterCount() - 1;
        m_heldTextInAnalysis = false;
    }
}

void FlowDocument::takeFileText()
{
    if (m_filling != FillWhenEdited)
        fillText();
    else if (m_heldFile && !m_heldTextInAnalysis)
        scanHeldText();
}

void FlowDocument::holdFileText(std::unique_ptr<SourceFile> file)
{
    const bool lossChanges = file->loss != m_loss;
    m_format = file->format;
    m_loss = file->loss;
    m_heldFile = std::move(file);
    if (m_heldTextInAnalysis)
        scanHeldText();
    if (lossChanges)
        emit lossChanged();
}

void FlowDocument::scanHeldText()
{
    m_heldTextInAnalysis = true;
    m_parseTimer->stop();
    m_sliceTimer->stop();
    m_sliceSource = asDocumentGivesIt(m_heldFile->text);
    m_analysis->edit(0, m_analysis->textSize(), QString());
    scanSlice();
}

void FlowDocument::setFileText(const SourceFile &file)
{
    m_heldFile.reset();
    const bool lossChanges = file.loss != m_loss;
    m_sliceSource = asDocumentGivesIt(file.text);
    m_settingFileText = true;
    setPlainText(file.text);
    m_settingFileText = false;
    m_typed.reset(m_sliceSource);
    if (!isScanning())
        m_sliceSource.clear();
    setModified(false);
    m_format = file.format;
    m_loss = file.loss;
    if (lossChanges)
        emit lossChanged();
}

QString FlowDocument::text() const
{
    if (m_heldFile)
        return asDocumentGivesIt(m_heldFile->text);
    return toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QString FlowDocument::textInStep() const
{
    if (!m_sliceSource.isNull())
        return m_sliceSource;
    return isScanning() ? QString() : m_analysis->textInPlace();
}

QString FlowDocument::textBetween(int from, int to) const
{
    return documentText(this, from, to).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QAbstractTextDocumentLayout *FlowDocument::documentLayout()
{
    if (!m_hasLayout)
        setDocumentLayout(new BackgroundLayout(this));
    takeFileText();
    return QTextDocument::documentLayout();
}

// Emitted just before the new layout reports the whole text as added.
void FlowDocument::layoutChanged()
{
    m_hasLayout = true;
    QAbstractTextDocumentLayout *layout = QTextDocument::documentLayout();
    const bool plain = qobject_cast<BackgroundLayout *>(layout) || layout->inherits("QPlainTextDocumentLayout");
    if (!plain)
        delete m_onDemand;
    else if (m_onDemand)
        m_onDemand->forgetColours();
    else
        m_onDemand = new OnDemandHighlighting(this, m_highlighter);
}

void FlowDocument::colourBlocks(const QTextBlock &first, int count)
{
    if (m_onDemand)
        m_onDemand->colourBlocks(first, count, m_sliceSource);
}

void FlowDocument::scan(int position, int charsRemoved, int)
{
    // The text held back goes in as the analysis already holds it (fillText
    // takes its size as reported, with a layout or without).
    if (m_settingFileText && m_heldTextInAnalysis)
        return;
    const TextChange change = trueExtent(position, charsRemoved, m_reportedSize);
    position = change.position;
    int removed = change.removed;
    const int added = change.added;
    m_reportedSize = characterCount() - 1;
    // Read in place: a copy of a large text would cost more than the re-scan.
    const QString &scanned = m_analysis->textInPlace();
    // Below the part of a new text scanned so far: its turn comes.
    if (isScanning() && position >= scanned.size())
        return;
    removed = qMin(removed, scanned.size() - position);
    // A change of formats only.
    if (removed == added && scanned.midRef(position, removed) == textBetween(position, position + added))
        return;
    m_parseTimer->stop();
    if (position == 0 && removed == scanned.size() && !m_analysis->processEventsOnScan) {
        m_analysis->edit(0, removed, QString());
        scanSlice();
        return;
    }
    const QString inserted = textBetween(position, position + added);
    m_analysis->edit(position, removed, inserted);
    // The events that the scan let run may have changed the text, and a change
    // made while one is being reported is reported to no one.
    if (m_analysis->processEventsOnScan && text() != m_analysis->textInPlace()) {
        scan(0, m_analysis->textInPlace().size(), 0);
        return;
    }
    if (!isScanning())
        m_parseTimer->start(parseDelayMs);
}

bool FlowDocument::isScanning() const
{
    return m_sliceTimer->isActive();
}

// Once the new text is scanned, or the document changes otherwise, the file's
// text is let go.
void FlowDocument::forgetSliceSource()
{
    if (!m_settingFileText)
        m_sliceSource.clear();
}

QString FlowDocument::sliceText(int from, int to) const
{
    return m_sliceSource.isNull() ? textBetween(from, to) : m_sliceSource.mid(from, to - from);
}

bool FlowDocument::scansHeldText() const
{
    return m_heldFile && m_heldTextInAnalysis;
}

int FlowDocument::newTextSize() const
{
    return scansHeldText() ? int(m_sliceSource.size()) : characterCount() - 1;
}

int FlowDocument::sliceEnd(int from) const
{
    const int size = newTextSize();
    const int at = qMin(size, from + m_sliceLength);
    if (scansHeldText()) {
        const int lineEnd = int(m_sliceSource.indexOf(QLatin1Char('\n'), at));
        return lineEnd < 0 ? size : lineEnd + 1;
    }
    const QTextBlock last = findBlock(at);
    return last.isValid() ? qMin(size, last.position() + last.length()) : size;
}

// Scans on from the end of the scanned part to a line end about a slice's
// length further, and adapts the length to the time it took.
void FlowDocument::scanSlice()
{
    const int from = m_analysis->textSize();
    const int size = newTextSize();
    if (from == 0)
        m_analysis->reserve(size);
    if (from < size) {
        QElapsedTimer clock;
        clock.start();
        m_analysis->edit(from, 0, sliceText(from, sliceEnd(from)));
        // At most twice as long at a time: the cost of a character varies
        // along a text (comments cost little), and a quick slice would
        // otherwise make the next one many times too long.
        const qint64 took = qMax<qint64>(1, clock.elapsed());
        const qint64 fitting = qMin<qint64>(2 * m_sliceLength, m_sliceLength * sliceMs / took);
        m_sliceLength = int(qBound<qint64>(4096, fitting, 1 << 22));
    }
    if (m_analysis->textSize() < size) {
        m_sliceTimer->start(0);
    } else {
        forgetSliceSource();
        m_parseTimer->start(parseDelayMs);
    }
}

void FlowDocument::scanRemainingSlices()
{
    if (!isScanning())
        return;
    m_sliceTimer->stop();
    const int from = m_analysis->textSize();
    m_analysis->edit(from, 0, sliceText(from, newTextSize()));
    forgetSliceSource();
}

void FlowDocument::parse()
{
    m_parseTimer->stop();
    takeFileText();
    scanRemainingSlices();
    m_analysis->parse();
    reportParse();
}

void FlowDocument::parseSlice()
{
    if (m_analysis->parser()->parseFor(sliceMs))
        reportParse();
    else
        m_parseTimer->start(0);
}

void FlowDocument::reportParse()
{
    if (!showError())
        return;
    const FlowParser *parser = m_analysis->parser();
    const int at = parser->errorPosition();
    const QString &text = m_analysis->textInPlace();
    const int linesBefore = int(text.leftRef(qMin(at, int(text.size()))).count(QLatin1Char('\n')));
    m_errorLine = !parser->accepted() && at >= 1 ? linesBefore + 1 : 0;
    emit errorLine(m_errorLine);
}

int FlowDocument::lastTerminalPosition(const ParseNode *definition) const
{
    if (!definition)
        return -1;
    const ParseNode *last = const_cast<ParseNode *>(definition)->lastTerminal();
    return last ? last->position(last->ancestorShift()) : -1;
}

QList<ParsedCall> FlowDocument::calls(ParseNode *definition) const
{
    return m_analysis->parser()->calls(static_cast<ParseNoneTerminal *>(definition));
}

StatementGaps FlowDocument::statementGaps(ParseNode *definition) const
{
    return m_analysis->parser()->statementGaps(static_cast<ParseNoneTerminal *>(definition));
}

int FlowDocument::statementWith(ParseNode *definition, const QString &words) const
{
    return m_analysis->parser()->statementWith(static_cast<ParseNoneTerminal *>(definition), words);
}

void FlowDocument::settleAnalysis()
{
    const bool textInAnalysis = !m_heldFile || m_heldTextInAnalysis;
    if (m_hasLayout && textInAnalysis && !isScanning() && !m_parseTimer->isActive())
        return;
    m_parseTimer->stop();
    documentLayout();
    parse();
}

bool FlowDocument::showError() const
{
    return m_host && m_host->showError();
}

int FlowDocument::tabSpacer() const
{
    return m_host ? qBound(1, m_host->tabSpacer(), TabExpansion::largestWidth) : 4;
}

void FlowDocument::fileChanged()
{
    m_reloadTimer->start(reloadDelayMs);
}

void FlowDocument::updateFile()
{
    // A file replaced by renaming another over it is no longer watched.
    m_fileWatch->setWatching(true);
    SourceFile file;
    FileVersion version;
    if (!file.read(m_path, &version))
        return;
    // A file touched, or given other permissions, holds what was read.
    if (version.hasSameBytesAs(m_diskVersion) || file.text == text()) {
        m_format = file.format;
        m_diskVersion = version;
        m_declinedVersion = FileVersion();
        return;
    }
    if (asksBeforeReload()) {
        // Asked once for these bytes: touching the file again asks no more.
        if (m_reloadQuestionShown || version.hasSameBytesAs(m_declinedVersion))
            return;
        // Kept after No: the next save asks before it overwrites the changed file.
        if (!askToReload()) {
            m_declinedVersion = version;
            return;
        }
    }
    reload();
}

bool FlowDocument::asksBeforeReload() const
{
    return m_openInEditor || isModified();
}

bool FlowDocument::askToReload()
{
    m_reloadQuestionShown = true;
    QString question = QStringLiteral("The file %1 has been modified outside of editor.\nDo you want to reload it?")
                           .arg(m_path);
    if (isModified())
        question += QStringLiteral("\nReloading discards the changes you have not saved.");
    const bool yes = m_host && m_host->askYesNo(QLatin1String(title), question);
    m_reloadQuestionShown = false;
    // The page may have gone, or the edits been saved, while the question was open.
    return yes || !asksBeforeReload();
}

bool FlowDocument::reload()
{
    auto file = std::make_unique<SourceFile>();
    FileVersion version;
    if (!file->read(m_path, &version))
        return false;
    m_diskVersion = version;
    m_declinedVersion = FileVersion();
    if (m_heldFile)
        holdFileText(std::move(file));
    else
        setFileText(*file);
    return true;
}

void FlowDocument::discardTypedChanges()
{
    if (!m_typed.holdsModelEdits()) {
        reload();
        return;
    }
    replaceUntyped(m_typed.reverting());
    m_typed.reverted();
}

void FlowDocument::writeForModel(const QVector<TypedChanges::Replacement> &replacements)
{
    fillText();
    replaceUntyped(replacements);
    for (const TypedChanges::Replacement &replacement : replacements)
        m_typed.modelEdited(replacement.position, replacement.length, replacement.text);
    if (m_typed.isFileText())
        setModified(false);
}

void FlowDocument::replaceUntyped(const QVector<TypedChanges::Replacement> &replacements)
{
    m_untypedChange = true;
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (const TypedChanges::Replacement &replacement : replacements) {
        cursor.setPosition(replacement.position);
        cursor.setPosition(replacement.position + replacement.length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement.text);
    }
    cursor.endEditBlock();
    m_untypedChange = false;
}

void FlowDocument::trackChange(int position, int charsRemoved, int)
{
    if (m_settingFileText || m_untypedChange)
        return;
    const TextChange change = trueExtent(position, charsRemoved, m_typed.size());
    m_typed.typed(change.position, change.removed, textBetween(change.position, change.position + change.added));
}

// Some reports of a change count the final paragraph separator as well: the
// lengths of the text before and after give its true extent, and a report that
// does not fit them stands for the whole text.
FlowDocument::TextChange FlowDocument::trueExtent(int position, int charsRemoved, int sizeBefore) const
{
    const int size = characterCount() - 1;
    const int removed = qBound(0, charsRemoved, sizeBefore - position);
    const int added = removed + size - sizeBefore;
    if (position < 0 || position > sizeBefore || added < 0 || position + added > size)
        return {0, sizeBefore, size};
    return {position, removed, added};
}

QString FlowDocument::lossDescription() const
{
    switch (m_loss) {
    case SourceFile::NulByte:
        return QStringLiteral("The file %1 holds a NUL byte: only the text before it was read, and saving "
                              "would cut the file there.")
            .arg(m_path);
    case SourceFile::InvalidUtf8:
        return QStringLiteral("The file %1 is not valid UTF-8: what could not be read shows as replacement "
                              "characters, and saving would write those in its place.")
            .arg(m_path);
    case SourceFile::NoLoss:
        break;
    }
    return QString();
}

bool FlowDocument::save()
{
    if (!isModified())
        return true;
    if (!mayLoseUnread())
        return false;
    if (m_diskVersion.isChangedAt(m_path)
        && !(m_host
             && m_host->askYesNo(QLatin1String(title),
                                 QStringLiteral("The file %1 has been modified outside of editor since it was last read "
                                                "or saved.\nDo you want to overwrite it?")
                                     .arg(m_path))))
        return false;
    setWatchingFile(false);
    const bool busy = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool written = writeFile();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    setWatchingFile(true);
    return written;
}

bool FlowDocument::mayLoseUnread()
{
    return m_loss == SourceFile::NoLoss
        || (m_host && m_host->askYesNo(QLatin1String(title), lossDescription() + QStringLiteral("\nSave it all the same?")));
}

QByteArray FlowDocument::fileBytes() const
{
    SourceFile file;
    file.format = m_format;
    const TabExpansion::Language language = SourceAnalysis::isAdaFile(m_path) ? TabExpansion::Ada : TabExpansion::C;
    return file.encode(TabExpansion::expand(text(), tabSpacer(), language));
}

void FlowDocument::setWatchingFile(bool on)
{
    if (m_fileWatch)
        m_fileWatch->setWatching(on);
}

void FlowDocument::noteSaved(const FileVersion &written)
{
    m_diskVersion = written;
    m_declinedVersion = FileVersion();
    m_typed.reset(text());
    setModified(false);
    if (m_loss != SourceFile::NoLoss) {
        m_loss = SourceFile::NoLoss;
        emit lossChanged();
    }
}

bool FlowDocument::writeFile()
{
    FileVersion written;
    QString error;
    if (AtomicFile::replace(m_path, fileBytes(), QString(), &error, &written)) {
        noteSaved(written);
        return true;
    }
    const QString message = QStringLiteral("Cannot write file %1:\n%2.").arg(m_path, error);
    if (m_host)
        m_host->warning(QStringLiteral("Application"), message);
    else
        qWarning("%s", qPrintable(message));
    return false;
}
