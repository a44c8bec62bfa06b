// Elements given as written text must come out exactly as the library writes the
// same elements built in the document.

#include "ProgramRun.h"
#include "cgcore/XercesSession.h"
#include "output/StagedOutputs.h"
#include "output/XmlOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xercesc::DOMElement;

// One parameter set: the name becomes the suffix of the test's name, each value becomes one field
// of the table, in order, and lastChild leaves out the sibling after the table.
struct WrittenCase
{
    std::string name;
    std::vector<std::string> values;
    bool lastChild;
};

// A document whose `table` of `field` elements sits two levels down, built in the
// document or given as text.
std::string writeTable(const std::filesystem::path& path, const WrittenCase& c, bool asText)
{
    StagedOutputs outputs;
    xmlout::writeDocument(outputs, path.string(), "root", [&](DOMElement* root) {
        DOMElement* inner = xmlout::appendElement(xmlout::appendElement(root, "outer"), "inner");
        xmlout::appendValueElement(inner, "before", "1");
        if (asText) {
            // The fields are indented as if the table stood at the outermost level, although it
            // sits deeper in the document.
            std::string lines;
            for (const std::string& value : c.values)
                lines += "  <field value=\"" + xmlout::attributeValue(value) + "\"/>\n";
            // Without values the table is given self-closed, because a line break between two tags
            // would make it an element holding white space.
            xmlout::appendWrittenElement(
                inner, lines.empty() ? "<table/>" : "<table>\n" + lines + "</table>");
        } else {
            DOMElement* table = xmlout::appendElement(inner, "table");
            for (const std::string& value : c.values)
                xmlout::appendValueElement(table, "field", value);
        }
        if (!c.lastChild)
            xmlout::appendValueElement(inner, "after", "2");
    });
    outputs.commit();
    return readFile(path);
}

class WrittenElements : public testing::TestWithParam<WrittenCase>
{
};

TEST_P(WrittenElements, ComeOutAsTheLibraryWritesThem)
{
    // Declared first, so it exists before either document is written and is destroyed last.
    const XercesSession xml;
    const TempDir dir;
    const std::string built = writeTable(dir.path() / "built.xml", GetParam(), false);
    EXPECT_EQ(writeTable(dir.path() / "text.xml", GetParam(), true), built);
    // Two outputs that both lacked the table would also be equal. The pattern leaves out the
    // closing bracket so that it also matches a self-closed table.
    EXPECT_NE(built.find("<table"), std::string::npos) << built;
}

// The escaped values include tab and line breaks because an XML parser turns them into spaces when
// they stand raw in an attribute.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenElements,
    testing::Values(WrittenCase{"Plain", {"0", "L1_port"}, false},
                    WrittenCase{"Escaped",
                                {"a&b<c>d\"e'f", "tab\there", "line\nbreak\r", "caf\xc3\xa9"},
                                false},
                    WrittenCase{"Empty", {}, false},
                    WrittenCase{"LastChild", {"x", "y"}, true}),
    [](const auto& info) { return info.param.name; });

} // namespace
