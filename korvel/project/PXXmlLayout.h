#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QDomDocument;
class QDomElement;

// The text of an XML file as it was read, with the places of every element's
// tags and content in it. A document written through the layout takes its
// content from the document and its form from the text: wherever the document
// says what the file said, the file's own characters come back (attribute order,
// quotes, indentation, line ends, comments, blank lines), so that an unchanged
// document gives the bytes that were read and a change shows as the lines it
// touches. Elements are matched to the file's by tag and name (or attributes),
// and those the file does not hold are written in the file's indentation.
class PXXmlLayout
{
public:
    // The layout of well-formed XML in UTF-8; null for any other text.
    static std::unique_ptr<PXXmlLayout> read(const QByteArray &bytes);

    // The document as UTF-8 text in this layout.
    QByteArray write(const QDomDocument &document) const;

private:
    struct Element
    {
        QString tag;
        int start = 0;    // the start tag's '<'
        int startEnd = 0; // just after the start tag
        int endStart = 0; // the end tag's '<'; startEnd for an empty-element tag
        int end = 0;      // just after the end tag
        bool selfClosing = false;
        QVector<QPair<QString, QString>> attributes; // in the file's order, values decoded
        QString text;     // the decoded character content
        QString identity; // what tells it apart from its siblings of its tag
        QVector<int> children;
    };

    // Where an attribute stands in a start tag: from the blank before it to the
    // quote that opens its value, and the raw value.
    struct AttributeSpan
    {
        QString name;
        int from = 0;
        int valueStart = 0;
        int valueEnd = 0;
        QChar quote;
    };

    explicit PXXmlLayout(const QString &text);
    bool parse();
    void learnFormat();

    void writeElement(QString &out, const QDomElement &element, int original) const;
    void writeChildren(QString &out, const QList<QDomElement> &children, const Element &original) const;
    // The output order of the children and, for each, the position among the
    // original's children of the element that lends it its form (-1: none).
    QVector<int> matchChildren(const QList<QDomElement> &children, const Element &original) const;
    QVector<int> outputOrder(const QList<QDomElement> &children, const QVector<int> &match) const;
    void writeFresh(QString &out, const QDomElement &element, const QString &indent) const;
    QString startTag(const QDomElement &element, const Element &original) const;
    QVector<AttributeSpan> attributeSpans(const Element &original) const;
    QStringList freshAttributeOrder(const QDomElement &element) const;
    // The leading blanks of the line on which the text position lies.
    QString lineIndent(int position) const;
    QString childIndent(const Element &original) const;

    QString m_text;
    QVector<Element> m_elements;
    int m_root = -1;
    QString m_newline{QStringLiteral("\n")};
    QString m_indentUnit{QStringLiteral("    ")};
    // How the file closes an empty element: "/>", or with a blank before it.
    QString m_emptyTagEnd{QStringLiteral("/>")};
    // The attribute order of the first element of each tag, for new elements.
    QHash<QString, QStringList> m_attributeOrders;
};
