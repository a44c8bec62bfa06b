#include "model/NameRules.h"

#include "cgcore/FatalError.h"

namespace names {

namespace {

bool isLetter(char c)
{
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
    for (char c : word)
        if (!isLetter(c) && !isDigit(c) && c != '_' && c != '-' && c != '.')
            return false;
    return word.find("..") == std::string::npos;
}

void requireIdentifier(const std::string& name, const std::string& kind)
{
    if (!isIdentifier(name))
        throw FatalError(FatalError::StandardOutput,
                         "ERROR: Invalid " + kind + " name detected: " + name + "\n");
}

void requireSafeWord(const std::string& word, const std::string& what)
{
    if (!isSafeWord(word))
        throw FatalError(FatalError::StandardOutput,
                         "ERROR: Invalid " + what + " detected: " + word + "\n");
}

} // namespace names
