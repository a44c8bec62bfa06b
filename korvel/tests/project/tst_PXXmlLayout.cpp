/*
 * Checks that a document can be written back in the formatting of a file that was read before it.
 * A row gives three byte strings: the file to learn the form from, the content to write, and the
 * exact bytes to expect. The test reads the file into a layout, parses the content into a
 * QDomDocument and lets the layout write that document. A second test covers input for which
 * reading gives no layout.
 */
#include "project/PXXmlLayout.h"

#include <QDomDocument>
#include <QtTest>

// A document written in the form of the file it was read from: the file's text
// wherever the document says the same, the file's style where it says more.
class TestPXXmlLayout : public QObject
{
    Q_OBJECT

private slots:
    void writesTheDocumentInTheFilesForm_data();
    void writesTheDocumentInTheFilesForm();
    void takesOnlyUtf8WithoutEntities();
};

void TestPXXmlLayout::writesTheDocumentInTheFilesForm_data()
{
    QTest::addColumn<QByteArray>("file");
    // What is written, in any form.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("expected");

    // The sample mixes both quote styles, a blank line, a space before a closing bracket, a line
    // break inside a tag and an empty element written as a pair. The content below has another
    // attribute order and a single tag for empty, which counts as no change, so the file must come
    // back byte for byte.
    const QByteArray handWritten = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<!-- kept by hand: \xc3\xa4\xe2\x80\x93 -->\n"
                                   "<r version='2'>\n\n"
                                   "  <n type=\"t\" name=\"A\" >\n"
                                   "    <f>-O2 &amp; more</f>\n"
                                   "    <e\n       k=\"v\" />\n"
                                   "    <empty></empty>\n"
                                   "  </n>\n"
                                   "</r>\n"
                                   "<!-- the end -->\n";
    QTest::newRow("unchanged") << handWritten
                               << QByteArray("<r version=\"2\"><n name=\"A\" type=\"t\"><f>-O2 &amp; more</f>"
                                             "<e k=\"v\"/><empty/></n></r>")
                               << handWritten;
    // Attributes are matched by name, not by position: x goes from 1 to 3' while y stays. The
    // apostrophe is escaped because the file encloses x in single quotes.
    QTest::newRow("value changed in its quotes")
        << QByteArray("<a x='1' y=\"2\"/>") << QByteArray("<a y=\"2\" x=\"3&apos;\"/>") << QByteArray("<a x='3&apos;' y=\"2\"/>");
    // The content lacks xmlns and the declaration is kept, whereas an ordinary attribute missing
    // from the content goes, as z does in the next row.
    QTest::newRow("namespace declaration stays")
        << QByteArray("<a xmlns=\"urn:x\" y=\"1\"/>") << QByteArray("<a y=\"2\"/>") << QByteArray("<a xmlns=\"urn:x\" y=\"2\"/>");
    // z goes together with the line break and spaces before it, while the space before the closing
    // slash stays.
    QTest::newRow("attribute dropped and added")
        << QByteArray("<a  y=\"2\"\n   z=\"9\" />") << QByteArray("<a y=\"2\" w=\"5\"/>") << QByteArray("<a  y=\"2\" w=\"5\" />");
    // B is not in the file and takes its form from A: type before name, and a space before the
    // slash in the empty tag d. Its children stand two spaces deeper, the step from r to A.
    QTest::newRow("new elements in the siblings' indentation, attribute order and empty tags")
        << QByteArray("<r>\n  <!-- first -->\n  <n type=\"t\" name=\"A\" />\n</r>")
        << QByteArray("<r><n name=\"A\" type=\"t\"/><n name=\"B\" type=\"u\"><c>x</c><d/></n></r>")
        << QByteArray("<r>\n  <!-- first -->\n  <n type=\"t\" name=\"A\" />\n  <n type=\"u\" name=\"B\">\n"
                      "    <c>x</c>\n    <d />\n  </n>\n</r>");
    QTest::newRow("element dropped with the comment before it")
        << QByteArray("<r>\n  <!-- about A -->\n  <n name=\"A\"/>\n  <n name=\"B\"/>\n</r>")
        << QByteArray("<r><n name=\"B\"/></r>") << QByteArray("<r>\n  <n name=\"B\"/>\n</r>");
    // The file has no element named Z, yet k keeps its single quotes: a changed name does not turn
    // the element into a new one.
    QTest::newRow("renamed element keeps its form")
        << QByteArray("<r>\n  <n name=\"A\" k='v'>\n    <c/>\n  </n>\n</r>")
        << QByteArray("<r><n name=\"Z\" k=\"v\"><c/></n></r>")
        << QByteArray("<r>\n  <n name=\"Z\" k='v'>\n    <c/>\n  </n>\n</r>");
    QTest::newRow("text changed") << QByteArray("<f>\n  <g>-O2</g>\n</f>") << QByteArray("<f><g>-O3 &lt;x&gt;</g></f>")
                                  << QByteArray("<f>\n  <g>-O3 &lt;x&gt;</g>\n</f>");
    // The step of one tab from r to e is applied again, so c stands at two tabs.
    QTest::newRow("empty element gains a child, tabs")
        << QByteArray("<r>\n\t<e />\n</r>") << QByteArray("<r><e><c/></e></r>")
        << QByteArray("<r>\n\t<e>\n\t\t<c />\n\t</e>\n</r>");
    QTest::newRow("element loses its children")
        << QByteArray("<r>\n  <e>\n    <c/>\n  </e>\n</r>") << QByteArray("<r><e/></r>") << QByteArray("<r>\n  <e/>\n</r>");
    // Grouped by tag as the model writes them, interleaved as the file had them.
    QTest::newRow("tags interleaved as in the file")
        << QByteArray("<r>\n  <b name=\"1\"/>\n  <a name=\"x\"/>\n  <b name=\"2\"/>\n</r>")
        << QByteArray("<r><a name=\"x\"/><b name=\"1\"/><b name=\"2\"/></r>")
        << QByteArray("<r>\n  <b name=\"1\"/>\n  <a name=\"x\"/>\n  <b name=\"2\"/>\n</r>");
    // Within one tag the content's order wins, unlike the order between different tags in the row
    // above.
    QTest::newRow("new order within a tag")
        << QByteArray("<r>\n  <b name=\"1\"/>\n  <b name=\"2\"/>\n</r>") << QByteArray("<r><b name=\"2\"/><b name=\"1\"/></r>")
        << QByteArray("<r>\n  <b name=\"2\"/>\n  <b name=\"1\"/>\n</r>");
    QTest::newRow("new element after the last of its tag")
        << QByteArray("<r>\n  <b name=\"1\"/>\n  <a name=\"x\"/>\n</r>")
        << QByteArray("<r><a name=\"x\"/><b name=\"1\"/><b name=\"2\"/></r>")
        << QByteArray("<r>\n  <b name=\"1\"/>\n  <b name=\"2\"/>\n  <a name=\"x\"/>\n</r>");
    QTest::newRow("line ends of the file") << QByteArray("<r>\r\n  <a/>\r\n</r>\r\n") << QByteArray("<r><a/><b/></r>")
                                           << QByteArray("<r>\r\n  <a/>\r\n  <b/>\r\n</r>\r\n");
}

void TestPXXmlLayout::writesTheDocumentInTheFilesForm()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);
    const std::unique_ptr<PXXmlLayout> layout = PXXmlLayout::read(file);
    // read() gives a null pointer for a file it refuses, so this must hold before write() is
    // called.
    QVERIFY(layout);
    QDomDocument content;
    QVERIFY(content.setContent(document));
    QCOMPARE(layout->write(content), expected);
}

void TestPXXmlLayout::takesOnlyUtf8WithoutEntities()
{
    QVERIFY(!PXXmlLayout::read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe4\"/>"));
    // Without a declaration XML text is UTF-8, where the byte E4 needs continuation bytes after
    // it; here a quote follows.
    QVERIFY(!PXXmlLayout::read("<r a=\"\xe4\"/>"));
    QVERIFY(!PXXmlLayout::read("<r>"));
    // The entity stands for a whole element, so the parsed content would differ from the text in
    // the file.
    QVERIFY(!PXXmlLayout::read("<!DOCTYPE r [<!ENTITY e \"<a/>\">]><r>&e;</r>"));
    QVERIFY(PXXmlLayout::read("<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xc3\xa4\"/>"));
}

// The moc output is included below because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(TestPXXmlLayout)
#include "tst_PXXmlLayout.moc"
