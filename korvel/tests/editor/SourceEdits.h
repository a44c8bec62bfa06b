#pragma once

// Sessions of random edits, undos and redos of a source document, each
// compared with a fresh document of the same text: the tokens with their
// lookaheads, the tree, the recovered regions, the function index that the
// signals built (with the calls each definition reports), the parse's verdict
// and error position, the error line and the colours of every line. The edits
// are drawn to hit the tokens whose extent the text after them decides:
// conditionals and their branches, comment openers and closers, quotes,
// backslash line ends, Ada's comments. A failing session is shrunk to a short
// list of steps that still fails. Shared by the suite's test and the long run
// in bench/, with the generated sources that both edit.

#include "HostRecorder.h"
#include "TestSupport.h"
#include "editor/FlowDocument.h"
#include "editor/TokenHighlighter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace sourceedits {

// One step of a session: a replacement of `removed` characters at `position`
// by `inserted`, or the editor's undo or redo. With `check`, the document is
// parsed and compared after it.
struct Step
{
    enum Kind { Replace, Undo, Redo };
    Kind kind = Replace;
    int position = 0;
    int removed = 0;
    QString inserted;
    bool check = true;

    QString describe() const
    {
        QString out;
        if (kind == Undo)
            out = QStringLiteral("undo");
        else if (kind == Redo)
            out = QStringLiteral("redo");
        else {
            QString quoted = inserted;
            quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\n"), QLatin1String("\\n"));
            quoted.replace(QLatin1String("\""), QLatin1String("\\\""));
            out = QStringLiteral("replace(%1, %2, \"%3\")").arg(position).arg(removed).arg(quoted);
        }
        return check ? out : out + QStringLiteral(" (no parse)");
    }
};

// A source file to edit: its name (which chooses the language) and text.
struct Sample
{
    QString name;
    QString text;

    bool isAda() const { return SourceAnalysis::isAdaFile(name); }
    static Sample read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return {path, QString::fromUtf8(file.readAll())};
    }
};

// A handler of a task source, with line comments only.
inline QString handlerSource(int index)
{
    return QStringLiteral("// Handler %1: forwards the packets of hub %1 and counts what it could not send.\n"
                          "static L1_Status handler_%1(L1_TaskArguments args, int count)\n"
                          "{\n"
                          "\tL1_UINT32 sent = 0;\n"
                          "\tfor (int i = 0; i < count; i++) {\n"
                          "\t\tif (L1_PutPacket_W(hub_%1, &packets[i]) == RC_OK) // sent\n"
                          "\t\t\tsent++;\n"
                          "\t\telse\n"
                          "\t\t\tlog_error(\"handler %1: packet %d lost\\n\", i); // retried later\n"
                          "\t}\n"
                          "\treturn sent == count ? RC_OK : RC_FAIL;\n"
                          "}\n\n")
        .arg(index);
}

// A task source of at least `lines` lines with line comments only, in which
// every `conditionalEvery`th handler has a second branch (#ifdef, #else,
// #endif) that stands in when its hub is not configured.
inline QString lineCommentSource(int lines, int conditionalEvery)
{
    QString text = QStringLiteral("// Generated task source.\n#include <L1_api.h>\n#include \"nodes.h\"\n\n");
    for (int index = 0; text.count(QLatin1Char('\n')) < lines; ++index) {
        if (index % conditionalEvery != conditionalEvery - 1) {
            text += handlerSource(index);
            continue;
        }
        text += QStringLiteral("#ifdef WITH_HUB_%1\n").arg(index) + handlerSource(index)
            + QStringLiteral("#else\nstatic L1_Status handler_%1(L1_TaskArguments args, int count)\n"
                             "{\n\treturn RC_FAIL; // hub %1 is not configured\n}\n#endif\n\n")
                  .arg(index);
    }
    return text;
}

// A task source of `handlers` handlers whose block comments open far from
// where they close: a note after an #endif that runs over the handlers after
// it, and stretches of handlers commented out whole.
inline QString farCommentSource(int handlers)
{
    QString text = QStringLiteral("/* Generated task source. */\n#include <L1_api.h>\n\n");
    for (int index = 0; index < handlers; ++index) {
        switch (index % 6) {
        case 1:
            text += QStringLiteral("#ifdef WITH_HUB_%1\n").arg(index) + handlerSource(index)
                + QStringLiteral("#else\nstatic int spare_%1;\n#endif /* WITH_HUB_%1: the handlers after it are\n")
                      .arg(index);
            break;
        case 3:
            text += QStringLiteral("   kept for the next release. */\n") + handlerSource(index);
            break;
        case 4:
            text += QStringLiteral("/*\n") + handlerSource(index);
            break;
        case 5:
            text += handlerSource(index) + QStringLiteral("*/\n");
            break;
        default:
            text += handlerSource(index);
            break;
        }
    }
    return text;
}

// The generated sources that the sessions edit besides files: line comments
// only, and block comments opened far from where they close.
inline QVector<Sample> generatedSamples()
{
    return {{QStringLiteral("line-comments.c"), lineCommentSource(400, 5)},
            {QStringLiteral("far-comments.c"), farCommentSource(30)}};
}

// A document with the ShowError setting on and the function index that its
// signals build: "name:operation/target,..." per definition reported and not
// yet reported removed. Its file is in the given folder, where it may exist.
class IndexedDocument
{
public:
    explicit IndexedDocument(const QString &fileName, const QString &folder = QStringLiteral("/nonexistent-folder"))
        : document(nullptr, folder + QLatin1Char('/') + QFileInfo(fileName).fileName(), QString())
    {
        host.showErrorSetting = true;
        document.setHost(&host);
        QObject::connect(&document, &FlowDocument::functionAdded, &context,
                         [this](const FunctionDefinitionInfo &f) { index.append(describe(QList<FunctionDefinitionInfo>{f})); });
        QObject::connect(&document, &FlowDocument::functionRemoved, &context, [this](const QString &name) {
            const QString prefix = name + QLatin1Char(':');
            int found = -1;
            for (int i = 0; i < index.size(); ++i) {
                if (!index.at(i).startsWith(prefix))
                    continue;
                if (found >= 0 && index.at(i) != index.at(found))
                    overloaded.insert(name);
                if (found < 0)
                    found = i;
            }
            if (found >= 0)
                index.removeAt(found);
            else
                unknownRemovals.append(name);
        });
        document.documentLayout();
    }

    FlowDocument document;
    HostRecorder host;
    QStringList index;
    QStringList unknownRemovals;
    // Names of which a removal found several definitions with other calls:
    // which of them went, the report does not say.
    QSet<QString> overloaded;

private:
    QObject context;
};

inline QString colourName(const QTextCharFormat &format)
{
    for (int c = TokenHighlighter::Plain; c <= TokenHighlighter::ColonLine; ++c)
        if (TokenHighlighter::format(TokenHighlighter::Colour(c)) == format)
            return QString::number(c);
    return QStringLiteral("?");
}

// Every line's colours as "line: start+length:colour ...".
inline QStringList lineColours(FlowDocument &document)
{
    document.colourBlocks(document.firstBlock(), document.blockCount());
    QStringList lines;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        QString line = QString::number(block.blockNumber() + 1) + QLatin1Char(':');
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            line += QStringLiteral(" %1+%2:%3").arg(range.start).arg(range.length).arg(colourName(range.format));
        lines.append(line);
    }
    return lines;
}

// What a document's analysis holds after a parse, part by part.
// The calls of the definitions of an overloaded name are left out of the index.
inline QList<QPair<QString, QString>> analysisParts(IndexedDocument &indexed, const QSet<QString> &overloaded)
{
    FlowDocument &document = indexed.document;
    document.parse();
    SourceAnalysis &analysis = document.analysis();
    QStringList index;
    for (const QString &entry : qAsConst(indexed.index)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        index.append(overloaded.contains(name) ? name : entry);
    }
    index.sort();
    const bool accepted = analysis.parser()->accepted();
    return {
        {QStringLiteral("text"), document.text()},
        {QStringLiteral("tokens"), storedTokens(analysis).join(QLatin1Char('\n'))},
        {QStringLiteral("longest lookahead"), QString::number(analysis.nodes().longestLookahead())},
        {QStringLiteral("tree"), treeText(analysis.nodes())},
        {QStringLiteral("recovered regions"), regionErrors(analysis).join(QLatin1Char(' '))},
        {QStringLiteral("function index"), index.join(QLatin1Char('\n'))},
        {QStringLiteral("removals of unknown functions"), indexed.unknownRemovals.join(QLatin1Char(' '))},
        {QStringLiteral("verdict"), accepted ? QStringLiteral("accepted")
                                             : QStringLiteral("error at %1").arg(analysis.parser()->errorPosition())},
        {QStringLiteral("error line"), QString::number(document.lastErrorLine())},
        {QStringLiteral("colours"), lineColours(document).join(QLatin1Char('\n'))},
    };
}

// The first difference of two texts with some context, for the report.
inline QString firstDifference(const QString &edited, const QString &fresh)
{
    int at = 0;
    while (at < edited.size() && at < fresh.size() && edited.at(at) == fresh.at(at))
        ++at;
    const int from = qMax(0, at - 60);
    return QStringLiteral("at %1:\n  edited: ...%2...\n  fresh:  ...%3...")
        .arg(at)
        .arg(edited.mid(from, 160), fresh.mid(from, 160));
}

// A document under edit.
class Session
{
public:
    explicit Session(const Sample &sample, const QString &folder = QStringLiteral("/nonexistent-folder"))
        : sample(sample), edited(sample.name, folder)
    {
        edited.document.setPlainText(sample.text);
        edited.document.parse();
    }

    FlowDocument &document() { return edited.document; }

    void apply(const Step &step)
    {
        FlowDocument &document = edited.document;
        if (step.kind == Step::Undo) {
            if (document.isUndoAvailable())
                document.undo();
            return;
        }
        if (step.kind == Step::Redo) {
            if (document.isRedoAvailable())
                document.redo();
            return;
        }
        const int size = document.characterCount() - 1;
        const int position = qBound(0, step.position, size);
        const int removed = qBound(0, step.removed, size - position);
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        if (step.inserted.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(step.inserted);
    }

    // Parses and compares with a fresh document of the same text: the first
    // part that differs, empty when none does.
    QString difference()
    {
        IndexedDocument fresh(sample.name);
        fresh.document.setPlainText(edited.document.text());
        const QList<QPair<QString, QString>> mine = analysisParts(edited, edited.overloaded);
        const QList<QPair<QString, QString>> theirs = analysisParts(fresh, edited.overloaded);
        for (int i = 0; i < mine.size(); ++i)
            if (mine.at(i).second != theirs.at(i).second)
                return mine.at(i).first + QLatin1Char(' ') + firstDifference(mine.at(i).second, theirs.at(i).second);
        return QString();
    }

private:
    Sample sample;
    IndexedDocument edited;
};

// Replays the steps on a fresh session: the first difference, with the
// number of the step after which it showed; empty when there is none.
inline QString replay(const Sample &sample, const QVector<Step> &steps, int *failedStep = nullptr)
{
    Session session(sample);
    for (int i = 0; i < steps.size(); ++i) {
        session.apply(steps.at(i));
        if (!steps.at(i).check && i + 1 < steps.size())
            continue;
        const QString difference = session.difference();
        if (!difference.isEmpty()) {
            if (failedStep)
                *failedStep = i;
            return difference;
        }
    }
    return QString();
}

// Leaves out steps, in halving chunks, for as long as the rest still fails.
inline QVector<Step> shrink(const Sample &sample, QVector<Step> steps)
{
    int failedStep = steps.size() - 1;
    if (replay(sample, steps, &failedStep).isEmpty())
        return steps;
    steps.resize(failedStep + 1);
    for (int chunk = qMax(1, steps.size() / 2);; chunk /= 2) {
        for (int start = 0; start < steps.size() && steps.size() > 1;) {
            QVector<Step> fewer = steps;
            fewer.remove(start, qMin(chunk, steps.size() - start));
            if (!replay(sample, fewer, &failedStep).isEmpty()) {
                fewer.resize(failedStep + 1);
                steps = fewer;
            } else {
                start += chunk;
            }
        }
        if (chunk == 1) {
            steps.last().check = true;  // the replay compares after the last step
            return steps;
        }
    }
}

// Draws the steps of a session: most of them at or around the tokens whose
// extent depends on the text after them.
class StepDrawer
{
public:
    StepDrawer(bool ada, quint32 seed)
        : random(seed)
        , anchors(ada ? QStringLiteral("--|\"|'|/\\*|\\*/")
                      : QStringLiteral("#[ \\t]*(if|ifdef|ifndef|else|elif|endif)\\b|/\\*|\\*/|//|\"|'|\\\\\\n"))
        , snippets(ada ? QStringList{"--", "\"", "'", "\n", "x", " ", "procedure Q is begin R (1); end Q;\n",
                                     " begin ", " end;", ";", "(", ")", "/*", "*/", "A'", "'a'", "..", "1e+",
                                     " is ", "null;"}
                       : QStringList{"#if 0\n", "#ifdef A\n", "#ifndef B\n", "#else\n", "#elif X\n", "#endif\n",
                                     "#endif", "#else", "/*", "*/", "//", "\"", "'", "\\", "\\\n", "\n", "x", " ",
                                     "void q(void) { r(1); }\n", "{", "}", ";", "0", "1e+", ".."})
    {
    }

    Step next(QTextDocument &document)
    {
        Step step = draw(document.toPlainText(), document.isUndoAvailable(), document.isRedoAvailable());
        step.check = random.bounded(4) != 0;
        return step;
    }

private:
    QRandomGenerator random;
    QRegularExpression anchors;
    QStringList snippets;

    QString snippet() { return snippets.at(random.bounded(snippets.size())); }

    Step draw(const QString &text, bool canUndo, bool canRedo)
    {
        const int roll = random.bounded(100);
        if (roll < 14 && canUndo)
            return {Step::Undo, 0, 0, QString()};
        if (roll < 20 && canRedo)
            return {Step::Redo, 0, 0, QString()};
        QList<QPair<int, int>> found;
        for (auto match = anchors.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            found.append({int(m.capturedStart()), int(m.capturedLength())});
        }
        if (roll < 78 && !found.isEmpty())
            return atAnchor(text, found.at(random.bounded(found.size())));
        return anywhere(text);
    }

    Step atAnchor(const QString &text, QPair<int, int> anchor)
    {
        const int start = anchor.first;
        const int end = anchor.first + anchor.second;
        const int lineStart = start == 0 ? 0 : int(text.lastIndexOf(QLatin1Char('\n'), start - 1)) + 1;
        int lineEnd = int(text.indexOf(QLatin1Char('\n'), start));
        if (lineEnd < 0)
            lineEnd = text.size();
        switch (random.bounded(8)) {
        case 0: return {Step::Replace, start, 0, snippet()};
        case 1: return {Step::Replace, end, 0, snippet()};
        case 2: return {Step::Replace, lineStart, 0, snippet()};
        case 3: return {Step::Replace, lineEnd, 0, snippet()};
        case 4: return {Step::Replace, lineStart, lineEnd + 1 - lineStart, QString()};
        case 5: return {Step::Replace, start, end - start, QString()};
        case 6: return {Step::Replace, start, end - start, snippet()};
        default: return {Step::Replace, random.bounded(2) ? end : lineEnd, 0, QString(QChar(ushort(32 + random.bounded(95))))};
        }
    }

    Step anywhere(const QString &text)
    {
        const int position = random.bounded(text.size() + 1);
        switch (random.bounded(4)) {
        case 0: return {Step::Replace, position, 0, QString(QChar(ushort(32 + random.bounded(95))))};
        case 1: return {Step::Replace, position, 1 + random.bounded(20), QString()};
        case 2: return {Step::Replace, position, 0, snippet()};
        default: {
            const int lineStart = position == 0 ? 0 : int(text.lastIndexOf(QLatin1Char('\n'), position - 1)) + 1;
            const int lineEnd = int(text.indexOf(QLatin1Char('\n'), position));
            return {Step::Replace, lineStart, (lineEnd < 0 ? int(text.size()) : lineEnd + 1) - lineStart, QString()};
        }
        }
    }
};

// The outcome of a session: empty `difference` when every comparison agreed.
struct Outcome
{
    int steps = 0;        // steps taken
    int comparisons = 0;  // steps after which the documents were compared
    QString difference;
    QVector<Step> shrunk;

    QString report(const Sample &sample, quint32 seed) const
    {
        QString out = QStringLiteral("%1, seed %2: after %3 steps the edited document differs from a fresh one: %4\n"
                                     "shrunk to %5 steps:\n")
                          .arg(sample.name).arg(seed).arg(steps).arg(difference).arg(shrunk.size());
        for (const Step &step : shrunk)
            out += QStringLiteral("  ") + step.describe() + QLatin1Char('\n');
        return out;
    }
};

// Runs a session of `count` steps drawn from `seed`, stopping at the first
// difference, whose steps it shrinks when asked.
inline Outcome run(const Sample &sample, quint32 seed, int count, bool shrinkFailure = true)
{
    Session session(sample);
    StepDrawer drawer(sample.isAda(), seed);
    QVector<Step> steps;
    Outcome outcome;
    for (int i = 0; i < count; ++i) {
        Step step = drawer.next(session.document());
        if (i + 1 == count)
            step.check = true;
        session.apply(step);
        steps.append(step);
        outcome.steps = i + 1;
        if (!step.check)
            continue;
        ++outcome.comparisons;
        outcome.difference = session.difference();
        if (!outcome.difference.isEmpty()) {
            outcome.shrunk = shrinkFailure ? shrink(sample, steps) : steps;
            if (shrinkFailure)
                outcome.difference = replay(sample, outcome.shrunk);
            return outcome;
        }
    }
    return outcome;
}

}  // namespace sourceedits
