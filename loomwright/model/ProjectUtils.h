#pragma once

#include <cstdint>
#include <string>

struct Flavour;

// Stateless operations on paths, numbers and the tool-information line.
class ProjectUtils
{
public:
    static std::string toUnixSeparator(const std::string& path);
    static std::string toNativeSeparators(const std::string& path);
    // The text before the last '/', or "." when there is none.
    static std::string getDirectory(const std::string& path);
    // The folder of the program named by argument 0: the folder of the file it names,
    // symbolic links resolved (a link put on the search path stands for the program
    // beside its schema), or "." when the name has no '/' (the program was found
    // through the search path). A name that does not resolve keeps its own folder.
    static std::string programDirectory(const std::string& programName);
    // The canonical absolute path of an existing file or folder; a path that cannot
    // be resolved is a fatal error ("Invalid path").
    static std::string absolutePath(const std::string& path);
    // The same for a folder: a path that names a file or a device is as fatal as
    // one that cannot be resolved ("Invalid path").
    static std::string absoluteFolderPath(const std::string& path);
    static bool isFileExist(const std::string& path);
    // Creates one folder (mode 0777 less the umask); 0 on success, -1 otherwise.
    static int createDir(const std::string& path);
    static std::string intToString(int32_t value);
    // The decimal number at the start of the text (after white space), clamped to
    // the 32-bit range; 0 when there is none.
    static int32_t strToInt(const std::string& text);
    // "0x" and eight lower-case hexadecimal digits.
    static std::string intToHexString(uint32_t value);
    // The local time as ctime writes it, ending with a line end.
    static std::string getTime();
    static std::string toolInformation(const Flavour& flavour);
};
