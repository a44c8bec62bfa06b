#pragma once

#include "editor/FunctionDefinitionInfo.h"
#include "editor/SourceAnalysis.h"
#include "editor/SourceFile.h"
#include "editor/TypedChanges.h"
#include "files/FileVersion.h"

#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <memory>

class FileWatch;
class FlowDocumentHost;
class OnDemandHighlighting;
class QAbstractTextDocumentLayout;
class QTimer;
class TokenHighlighter;

// The text of one source file, kept analysed while it is edited: each change
// re-scans only the edited stretch at once (definitions that it destroys are
// reported with functionRemoved then), and the parse 100 ms after the last
// change reports the definitions it builds with functionAdded and, when the
// host's ShowError is on, the line of the first syntax error. That parse runs
// in slices of a few milliseconds as the event loop comes round; a change
// made meanwhile starts it over. The text read at construction is scanned
// when the document first gets its layout.
//
// A whole new text (the first scan, a reload) is scanned from the top in
// slices of a few milliseconds each, the first at once and the others as the
// event loop comes round, so that a large file shows and answers while it is
// scanned; until the last slice, edits below the scanned part wait for it, and
// no parse runs unless one is asked for (which scans the rest first). While
// processEventsOnScan is set, a scan runs to its end at once instead.
//
// The document watches its file: a change on disk is read in 500 ms after the
// last notice, silently while no editor shows the document and it holds no
// edits that are not saved, and after asking once while one does or it does.
// Saving writes UTF-8 with each tab outside string and character literals
// replaced by the host's tab width, through a temporary file that replaces the
// file only when it is complete.
//
// A document made for an editor may hold the text it read back until the
// editor takes it (FillWhenShown): a plain-text editor prepares a line layout
// for every line of a text it is given, and one that is given the document
// empty and sees it filled prepares only the lines it shows. A document made
// to report a body's functions holds it back until an editor shows it or the
// text is to be edited (FillWhenEdited): putting a large text into a
// QTextDocument costs far more than its scan and parse, and until then the
// text as read is scanned, in slices, and parsed.
//
// Colours come from the language's highlighter, which follows every change
// when the document has a rich-text layout; with a plain-text layout (an
// editor's, or the one it gives itself) the lines are coloured as the editor
// paints them.
//
// What a change re-scans and re-reports, and the invariant the tests hold every
// document to: docs/design/editor-parsing.md.
class FlowDocument : public QTextDocument
{
    Q_OBJECT
public:
    // When the text read at construction goes into the document: at once;
    // once an editor shows the document (see fillText), it gets its
    // background layout, its text is asked for, or the event loop comes
    // round, whichever is first; or only once an editor shows the document
    // or fillText is called before an edit through the document. While the
    // text is held back, text(), the scan (which the layout starts), the
    // parse and a reload of a changed file work on the text as read.
    enum Filling { FillAtOnce, FillWhenShown, FillWhenEdited };

    // Reads the file at path when it exists. The body name is the body the
    // file was opened for, empty for none.
    FlowDocument(QObject *parent, const QString &path, const QString &bodyName, Filling filling = FillAtOnce);
    // Reports every definition still standing as removed.
    ~FlowDocument() override;

    QString path() const { return m_path; }
    QString bodyName() const { return m_bodyName; }
    // The settings and answers; not owned, null for none.
    void setHost(FlowDocumentHost *host) { m_host = host; }
    // While set, each scan lets pending events other than user input run
    // between tokens, so that a window stays painted during a long scan.
    void setProcessEventsOnScan(bool on) { m_analysis->processEventsOnScan = on; }
    // Set while an editor shows the document: its file's changes are then
    // read in only after asking, as while it holds edits not saved.
    bool isOpenInEditor() const { return m_openInEditor; }
    void setOpenInEditor(bool shown) { m_openInEditor = shown; }
    // Whether a new text is still being scanned in slices.
    bool isScanning() const;
    // The text as it is saved and scanned: the lines joined by LF.
    QString text() const;

    // Writes the text to the file when the document is modified; true when
    // there was nothing to write or it was written. A file that could not be
    // read whole is written only when the user agrees to lose what was not
    // read (the loss description says what), and a file that was changed
    // outside since it was last read or saved only when the user agrees to
    // overwrite it. A write that fails is reported; the document stays modified.
    bool save();
    // The steps of a save that writes the document together with other files:
    // whether what the document did not read of its file may be lost (true
    // when it read all, else the user is asked as save() asks), the bytes
    // that the file gets, the notices of changes to the file (stopped around
    // the write) and the note that the bytes were written as that version.
    bool mayLoseUnread();
    QByteArray fileBytes() const;
    void setWatchingFile(bool on);
    void noteSaved(const FileVersion &written);
    // The file as last read or written.
    const FileVersion &diskVersion() const { return m_diskVersion; }
    // Reads the file again, replacing the text (and its undo history); false,
    // with the text kept, when the file cannot be read.
    bool reload();
    // Takes out what the user changed since the text was last read or saved,
    // keeping the edits of the model (writeForModel): with none, the file is
    // read again; with some, the user's changes are taken back as one step of
    // the undo history and the document holds the file's text with the
    // model's edits.
    void discardTypedChanges();
    // Makes the replacements, given from the end of the text back, as one step
    // of the undo history: edits that the model makes to keep the source
    // agreeing with the system, which discarding the user's changes keeps. A
    // document whose text becomes the file's again is no longer modified.
    void writeForModel(const QVector<TypedChanges::Replacement> &replacements);
    // The line that errorLine last reported, 0 for none.
    int lastErrorLine() const { return m_errorLine; }
    // What of the file the document does not hold, empty when it holds all.
    QString lossDescription() const;

    // The character position of the last terminal of a definition that this
    // document reported; -1 for none.
    int lastTerminalPosition(const ParseNode *definition) const;
    // The calls of a definition that this document reported, with the
    // positions of their targets in the text.
    QList<ParsedCall> calls(ParseNode *definition) const;
    // Where statements may go among those of a definition that this document
    // reported (Ada bodies; none for C).
    StatementGaps statementGaps(ParseNode *definition) const;
    // The start of the innermost statement of a sequence in the body of a
    // definition that this document reported that holds the first place
    // where the words stand in the body's code, not in its comments,
    // literals or preprocessor lines (C; none for Ada); -1 for none.
    int statementWith(ParseNode *definition, const QString &words) const;
    // The scanner, parser and node list that keep the text analysed.
    SourceAnalysis &analysis() { return *m_analysis; }
    // Brings the analysis up to date at once: puts in a text held back, ends a
    // scan in slices and runs a parse that waits for its time, if any.
    void settleAnalysis();

    // The token classes of the document's language.
    virtual bool isEndOfInput(int kind) const { return m_analysis->isEndOfInput(kind); }
    virtual bool isWhiteSpace(int kind) const { return m_analysis->isWhiteSpace(kind); }
    virtual bool isNewLine(int kind) const { return m_analysis->isNewLine(kind); }
    virtual bool isComment(int kind) const { return m_analysis->isComment(kind); }
    virtual bool isIgnored(int kind) const { return m_analysis->isIgnored(kind); }

    // Whether the document has a layout (and so reports its changes).
    bool hasLayout() const { return m_hasLayout; }
    // Whether the text read is held back, out of the document.
    bool holdsTextBack() const { return bool(m_heldFile); }
    // Puts the text held back since construction into the document, if any;
    // an editor calls it once it shows the document.
    void fillText();
    // Colours the lines from `first` on, `count` of them, that a plain-text
    // editor is about to paint.
    void colourBlocks(const QTextBlock &first, int count);

public slots:
    void scan(int position, int charsRemoved, int charsAdded);
    // Parses at once, to the end: a parse in slices under way goes on.
    void parse();
    // The layout; a document that has none gets a background layout, which
    // reports the whole text as added, so the first scan happens here.
    QAbstractTextDocumentLayout *documentLayout();

signals:
    void functionAdded(FunctionDefinitionInfo function);
    void functionRemoved(QString name);
    // The 1-based line of the first syntax error after a parse, 0 for none;
    // sent only while the host's ShowError is on.
    void errorLine(int line);
    // The loss description changed (after a reload or a save).
    void lossChanged();

private slots:
    void fileChanged();
    void updateFile();
    void layoutChanged();
    // Counts a change of the text as the user's, unless the document makes it itself.
    void trackChange(int position, int charsRemoved, int charsAdded);

private:
    // A change of the text: where, how many characters went, how many came.
    struct TextChange
    {
        int position;
        int removed;
        int added;
    };
    TextChange trueExtent(int position, int charsRemoved, int sizeBefore) const;

    QString m_path;
    QString m_bodyName;
    FlowDocumentHost *m_host = nullptr;
    FileWatch *m_fileWatch = nullptr;
    QTimer *m_reloadTimer = nullptr;
    bool m_openInEditor = false;
    std::unique_ptr<SourceAnalysis> m_analysis;
    QTimer *m_parseTimer;
    // Scans the next slice of a new text.
    QTimer *m_sliceTimer;
    int m_sliceLength = 65536;
    // The length of the text when the last change was reported.
    int m_reportedSize = 0;
    TokenHighlighter *m_highlighter;
    QPointer<OnDemandHighlighting> m_onDemand;
    bool m_hasLayout = false;
    bool m_reloadQuestionShown = false;
    int m_errorLine = 0;
    // The file's text while it waits to go into the document.
    std::unique_ptr<SourceFile> m_heldFile;
    Filling m_filling;
    // Whether the analysis holds, or is scanning, the text held back.
    bool m_heldTextInAnalysis = false;
    // A new text as the file gave it, from which its sliced scan takes the
    // slices for as long as the document does not change otherwise.
    QString m_sliceSource;
    bool m_settingFileText = false;
    // The user's changes apart from the model's edits.
    TypedChanges m_typed;
    // Set while the document changes its text for the model or to discard the
    // user's changes: trackChange leaves those changes to whoever makes them.
    bool m_untypedChange = false;
    // How the file was read, to write it back alike.
    SourceFile::Format m_format;
    // The file as last read or written: a save asks before it replaces a
    // file that another program changed since.
    FileVersion m_diskVersion;
    // The file as it stood when the user chose not to read it in: until the
    // text is read or saved again, only other bytes ask again.
    FileVersion m_declinedVersion;
    SourceFile::Loss m_loss = SourceFile::NoLoss;

    void setFileText(const SourceFile &file);
    // Whether a change of the file is read in only after asking: while an
    // editor shows the document, or it holds edits that are not saved.
    bool asksBeforeReload() const;
    // Asks whether the changed file is to be read in, saying so when that
    // discards edits; true to reload.
    bool askToReload();
    // Gives the text read at construction to the analysis: into the document
    // first, unless it is held back until edited.
    void takeFileText();
    // Scans the text held back from the top, in slices.
    void scanHeldText();
    // Holds a file's text back, replacing the one held; the analysis scans it
    // anew when it held the one before.
    void holdFileText(std::unique_ptr<SourceFile> file);
    void forgetSliceSource();
    void scanSlice();
    // The text of the next slice of a new text, [from, to).
    QString sliceText(int from, int to) const;
    // Whether the new text scanned in slices is the text held back, which
    // the document does not hold.
    bool scansHeldText() const;
    // The length of the new text being scanned in slices.
    int newTextSize() const;
    // Where the slice from `from` ends: at a line end about a slice's length on.
    int sliceEnd(int from) const;
    void scanRemainingSlices();
    // Parses for a slice's time, and on as the event loop comes round.
    void parseSlice();
    // Reports the end of a parse: the line of its first error, if shown.
    void reportParse();
    // The whole text, lines joined by LF, as the analysis or the file being
    // read holds it in step with the document; null while neither does. It
    // changes with the next edit.
    QString textInStep() const;
    // The text between two positions, lines joined by LF.
    QString textBetween(int from, int to) const;
    bool showError() const;
    int tabSpacer() const;
    // Makes the replacements, given from the end back, as one step of the undo
    // history, without counting them as the user's.
    void replaceUntyped(const QVector<TypedChanges::Replacement> &replacements);
    // Writes the text to the file, or to the file that a link there names (so
    // that a link stays a link); a failure is reported.
    bool writeFile();
};
