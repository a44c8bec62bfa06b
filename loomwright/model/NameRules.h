#pragma once

#include <cstddef>
#include <string>

// Rules for texts from the system description that become C identifiers, folder
// names or words of generated Makefiles.
namespace names {

// A letter followed by letters, digits and underscores.
bool isIdentifier(const std::string& name);
// Letters, digits, '_', '-' and '.', and no "..": safe as a folder or file word.
bool isSafeWord(const std::string& word);

// A kind of name that becomes part of file and folder names, with the longest file
// name made from it: in `Output/`, or by the generated Makefile and the
// installation's stylesheets, in which `placeholder` stands for the name.
struct FileNamePart
{
    const char* kind;
    const char* placeholder;
    const char* longestFileName;
};
// A node (a node-group member by its full name): its data header `L1_<node>_data.h`
// and object `L1_<node>_node.o`; the others are shorter (`tmp<node>.xml` and the
// folder itself).
extern const FileNamePart nodeName;
// A node of the xmos platform, whose data header is `L1_<node>_core0_data.h`.
extern const FileNamePart xmosNodeName;
// A node group: `tmp<group>.xml` in the group's folder (its members' full names
// begin with the group's name and are held to the node's limit).
extern const FileNamePart nodeGroupName;

// The most bytes a file name may hold.
const std::size_t maximumFileNameBytes = 255;
// The most bytes a name of that kind may hold.
std::size_t maximumNameBytes(const FileNamePart& part);

// Ends the run with "<place>: error: The <kind> name <name> is too long: ..." when
// the longest file name made from the name would hold more than 255 bytes;
// `place` is "<file>:<line>" of the element that gives the name.
void requireFileNameRoom(const std::string& name, const FileNamePart& part,
                         const std::string& place);

// Ends the run with "ERROR: Invalid <kind> name detected: <name>" unless the name is
// an identifier.
void requireIdentifier(const std::string& name, const std::string& kind);
// Ends the run with "ERROR: Invalid <what> detected: <word>" unless the word is safe.
void requireSafeWord(const std::string& word, const std::string& what);

} // namespace names
