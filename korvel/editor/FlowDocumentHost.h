#pragma once

#include <QString>

#include <functional>

class QObject;

// What a source document needs from the program around it: two settings and
// the user's answers. The designer's model gives its documents one that reads
// the settings store and asks through the program's prompt. A document without
// a host shows no error line, replaces a tab by four spaces, answers every
// question with No, leaves its warnings to the log and reads a changed file at
// once.
class FlowDocumentHost
{
public:
    virtual ~FlowDocumentHost() = default;

    // Whether the line of the first syntax error is to be marked.
    virtual bool showError() const = 0;
    // The tab width in characters; the document holds it from 1 to
    // TabExpansion::largestWidth.
    virtual int tabSpacer() const = 0;
    // A warning box with the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // A warning box with the button OK.
    virtual void warning(const QString &title, const QString &text) = 0;
    // Reads the document's file anew after a change on disk: now, or while
    // the program is in the middle of something that must not be interrupted
    // (a project loaded or saved, a question about it), once that has ended.
    // Dropped when the document has gone by then.
    virtual void whenIdle(QObject *document, std::function<void()> reading) = 0;
};
