#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>

class ParseNode;

// One function definition found by a parse of a source file: its name, the
// (call name, first argument) pair of each call statement in its body, in
// order, and the parse node of the definition.
struct PXFunctionDefinition
{
    QString name;
    QList<QPair<QString, QString>> calls;
    ParseNode *node = nullptr;
};

Q_DECLARE_METATYPE(PXFunctionDefinition)

// What the model needs of the parsed document of one source file: the path it
// was watched under, the body it was opened for (empty for none), and the
// reports of the function definitions that its parses find and lose. The
// source editor's document derives from it and emits the two signals from its
// parse step.
class PXSourceDocument : public QObject
{
    Q_OBJECT
public:
    PXSourceDocument(QObject *parent, const QString &path, const QString &bodyName);

    QString path() const { return m_path; }
    QString bodyName() const { return m_bodyName; }
    // The character position of the last terminal of a definition's parse node;
    // -1 when the document cannot tell.
    virtual int lastTerminalPosition(const ParseNode *definition) const;

signals:
    void functionAdded(const PXFunctionDefinition &function);
    void functionRemoved(const QString &name);

private:
    QString m_path;
    QString m_bodyName;
};
