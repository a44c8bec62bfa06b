/*
 * Tests names and words against fixed character sets and a length limit. The plain tests answer
 * with a bool, and the functions beginning with require turn a failed test into a FatalError. The
 * length error goes to standard error with the place of the element, while the other two go to
 * standard output without one.
 */
#include "model/NameRules.h"

#include "cgcore/FatalError.h"
#include "cgcore/ShownText.h"

namespace names {

const FileNamePart nodeName{"Node", "<node>", "L1_<node>_data.h"};
const FileNamePart xmosNodeName{"Node", "<node>", "L1_<node>_core0_data.h"};
const FileNamePart nodeGroupName{"NodeGroup", "<group>", "tmp<group>.xml"};

namespace {

bool isLetter(char c)
{
    // Spelled out as ASCII ranges, so the locale has no say and the bytes of an accented UTF-8
    // letter are refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isIdentifier(const std::string& name)
{
    if (name.empty() || !isLetter(name[0]))
        return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c) && c != '_')
            return false;
    return true;
}

bool isSafeWord(const std::string& word)
{
    // An empty word passes, unlike an empty identifier, because the loop finds nothing to refuse.
    for (char c : word)
        if (!isLetter(c) && !isDigit(c) && c != '_' && c != '-' && c != '.')
            return false;
    return word.find("..") == std::string::npos;
}

std::size_t maximumNameBytes(const FileNamePart& part)
{
    // Taking the placeholder out of the longest file name leaves its fixed characters. For
    // nodeName that is 255 + 6 - 16 = 245 bytes, for xmosNodeName 255 + 6 - 22 = 239, and for
    // nodeGroupName 255 + 7 - 14 = 248.
    return maximumFileNameBytes + std::string(part.placeholder).size()
        - std::string(part.longestFileName).size();
}

void requireFileNameRoom(const std::string& name, const FileNamePart& part,
                         const std::string& place)
{
    const std::size_t maximum = maximumNameBytes(part);
    // The size counts bytes and not characters, and a name of exactly the maximum is accepted.
    if (name.size() <= maximum)
        return;
    throw FatalError(FatalError::StandardError,
                     place + ": error: The " + part.kind + " name " + shown(name)
                         + " is too long: it has " + std::to_string(name.size())
                         + " bytes, and the file names made from it, such as "
                         + part.longestFileName + ", allow at most " + std::to_string(maximum)
                         + "\n");
}

void requireIdentifier(const std::string& name, const std::string& kind)
{
    if (!isIdentifier(name))
        throw FatalError(FatalError::StandardOutput,
                         "ERROR: Invalid " + kind + " name detected: " + shown(name) + "\n");
}

void requireSafeWord(const std::string& word, const std::string& what)
{
    if (!isSafeWord(word))
        throw FatalError(FatalError::StandardOutput,
                         "ERROR: Invalid " + what + " detected: " + shown(word) + "\n");
}

} // namespace names
