#pragma once

#include <string>

// Rules for texts from the system description that become C identifiers, folder
// names or words of generated Makefiles.
namespace names {

// A letter followed by letters, digits and underscores.
bool isIdentifier(const std::string& name);
// Letters, digits, '_', '-' and '.', and no "..": safe as a folder or file word.
bool isSafeWord(const std::string& word);

// Ends the run with "ERROR: Invalid <kind> name detected: <name>" unless the name is
// an identifier.
void requireIdentifier(const std::string& name, const std::string& kind);
// Ends the run with "ERROR: Invalid <what> detected: <word>" unless the word is safe.
void requireSafeWord(const std::string& word, const std::string& what);

} // namespace names
