#pragma once

#include "project/PXStatementPlace.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QMetaType>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ParseNode;
class PXEntity;
class FlowDocument;
class PXSystem;
class PXWorkbench;
struct PXMetaInteraction;

// One function definition recorded for a body, as a parse of one of its files reported it.
struct PXFunctionRecord
{
    QString name;
    // The path under which the parsed document is watched.
    QString file;
    QList<QPair<QString, QString>> calls;
    ParseNode *node = nullptr;
    QPointer<FlowDocument> document;
};

// The code behind an entry point: its name (the entry-point value of the entities
// that use it), entry-point function, type and source files, with the functions
// the parsers found in those files.
class PXBody
{
public:
    explicit PXBody(PXSystem *system);
    virtual ~PXBody();
    PXBody(const PXBody &) = delete;
    PXBody &operator=(const PXBody &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString entryPoint() const { return m_entryPoint; }
    void setEntryPoint(const QString &entryPoint) { m_entryPoint = entryPoint; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QStringList sourceFiles() const { return m_sourceFiles; }
    // Appends the file, or puts it at the position given.
    void addSourceFile(const QString &file, int position = -1);
    bool removeSourceFile(const QString &file);

    // The latest recorded definition of each function name.
    QHash<QString, PXFunctionRecord *> functions() const;
    PXFunctionRecord *function(const QString &name) const;
    // Every recorded definition, of all names.
    QList<const PXFunctionRecord *> definitions() const;
    // Records a definition (taking it); the same definition reported again
    // replaces the earlier report, which is given back.
    std::unique_ptr<PXFunctionRecord> addFunction(PXFunctionRecord *record);
    // Takes out the earliest definition of the name that came from the file,
    // null for none. The function stays known while another definition of it
    // remains (overloads, both branches of a conditional).
    std::unique_ptr<PXFunctionRecord> removeFunction(const QString &name, const QString &file);

    // Writes the call into the source of the entry point, opened in the
    // workbench, in the form of that source's language, as an edit of that
    // source (its page's undo takes it out): in C before the statement that
    // holds the place its interaction templates find (or at the end of the
    // entry point), in Ada as a statement of the entry point's body. False
    // when the language has no form for the interaction or the source no
    // place for it; nothing changed then.
    bool insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object);

    QDomElement save(QDomDocument &document) const;
    bool load(const QDomElement &element);
    bool loadSourceFiles(const QDomElement &element);

private:
    // The record of the entry point after its source's analysis has caught up
    // with the edits; null when there is none or its source is gone.
    const PXFunctionRecord *settledEntryPoint();
    // Where the call goes in a C entry point, or in an Ada one.
    std::optional<PXStatementPlace> cPlace(const PXFunctionRecord &record, const PXMetaInteraction *form) const;
    static std::optional<PXStatementPlace> adaPlace(const PXFunctionRecord &record, PXWorkbench *workbench);
    // A path relative to the project folder that stays inside it.
    static bool liesInsideProject(const QString &file);

    PXSystem *m_system;
    QHash<QString, QList<PXFunctionRecord *>> m_functions;
    QString m_name;
    QString m_entryPoint;
    QString m_type;
    QStringList m_sourceFiles;
};

Q_DECLARE_METATYPE(PXBody *)
