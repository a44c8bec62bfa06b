/*
 * Walks the elements below a root, looks up each tag in a fixed table that tells where its value
 * sits, and throws at the first value that holds a line feed or carriage return. Elements whose
 * tag is not in the table are passed over. The value is made printable before it enters the
 * message.
 */
#include "model/MakeBoundValues.h"

#include "cgcore/FatalError.h"
#include "cgcore/ShownText.h"
#include "cgcore/StrX.h"
#include "model/DomUtils.h"

#include <map>

namespace makeBoundValues {

namespace {

// Where an element holds its make-bound value: an attribute, or its text.
struct ValueOf
{
    // The words for the value in the error message; several tags may share them.
    const char* kind;
    const char* attribute; // null: the element's text
};

const std::map<std::string, ValueOf>& valuesByTag()
{
    // Built on the first call and shared by later ones. A tag without an entry goes unchecked, so
    // a new element whose value reaches a Makefile needs one here.
    static const std::map<std::string, ValueOf> values = {
        {"sourceFile", {"source file", "value"}},
        {"CFLAG", {"compiler option", nullptr}},
        {"LDFLAG", {"linker option", nullptr}},
        {"includePath", {"include path", "path"}},
        {"libraryPath", {"library path", "path"}},
        {"lib", {"library", "name"}},
        {"qelLib", {"library", "name"}},
        {"globalLib", {"library", "name"}},
        {"qelGlobalLib", {"library", "name"}},
        {"compiler", {"compiler", "value"}},
        {"c-compiler", {"compiler", "value"}},
        {"compilerOptions", {"compiler option", "value"}},
        {"debugopt", {"compiler option", "value"}},
    };
    return values;
}

// The value with its line ends written as \n and \r, so that the error stays one line.
std::string visibleLineEnds(const std::string& value)
{
    // A value of a, line feed, b comes out as four characters: a, backslash, n, b.
    std::string visible;
    for (char c : value)
        visible += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return visible;
}

} // namespace

void requireLineEndFree(const xercesc::DOMElement* root,
                        const std::function<std::string(const xercesc::DOMElement*)>& placeOf)
{
    for (const xercesc::DOMElement* element : dom::descendants(root, "*")) {
        const auto found = valuesByTag().find(dom::tagName(element));
        if (found == valuesByTag().end())
            continue;
        const ValueOf& where = found->second;
        // For text elements, a line break just inside the tags counts too. In an attribute, the
        // XML parser turns a literal line break into a space, so there it takes a character
        // reference to bring one in.
        const std::string value = where.attribute ? dom::attribute(element, where.attribute)
                                                  : StrX(element->getTextContent()).str();
        if (value.find_first_of("\n\r") == std::string::npos)
            continue;
        throw FatalError(FatalError::StandardError,
                         placeOf(element) + ": error: The " + where.kind + " "
                             + shown(visibleLineEnds(value))
                             + " holds a line end, which a Makefile cannot carry\n");
    }
}

} // namespace makeBoundValues
