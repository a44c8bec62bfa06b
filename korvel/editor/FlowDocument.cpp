#include "FlowDocument.h"

#include "FunctionDefinitionInfo.h"
#include "ParseNode.h"

FlowDocument::FlowDocument(QObject *parent, const QString &path, const QString &bodyName)
    : PXSourceDocument(parent, path, bodyName)
    , m_analysis(path)
{
    connect(m_analysis.parser(), &FlowParser::functionAdded, this, &FlowDocument::reportAdded);
    connect(m_analysis.parser(), &FlowParser::functionRemoved, this, &PXSourceDocument::functionRemoved);
}

void FlowDocument::setText(const QString &text)
{
    edit(0, m_analysis.text().size(), text);
}

bool FlowDocument::edit(int position, int removed, const QString &inserted)
{
    if (position < 0 || removed < 0 || position > m_analysis.text().size() - removed)
        return false;
    m_analysis.edit(position, removed, inserted);
    return m_analysis.parse();
}

int FlowDocument::lastTerminalPosition(const ParseNode *definition) const
{
    if (!definition)
        return -1;
    const ParseNode *last = const_cast<ParseNode *>(definition)->lastTerminal();
    return last ? last->position(last->ancestorShift()) : -1;
}

void FlowDocument::reportAdded(const FunctionDefinitionInfo &function)
{
    emit functionAdded(PXFunctionDefinition{function.name, function.calls, function.node});
}
