#pragma once

#include <cstddef>
#include <string>

// The headers below a folder as the compiler finds them, in the order of their
// paths: folder links are followed, and a header is any file whose name ends in
// ".h", a link to one included. A folder or file reached twice, through links or
// hard links, is read once, which also ends every loop of links. A folder or header
// that cannot be read is told, with the reason, and the walk goes on with the rest.
//
// A header is read in pieces of a fixed size, so a walk holds no more than one
// piece, and the names in each folder open around it.
class HeaderWalk
{
public:
    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        // `path` is the header's path below the walk's base folder.
        virtual void beginHeader(const std::string& path) = 0;
        // The next piece of the header; valid only during the call.
        virtual void text(const char* data, std::size_t size) = 0;
        // The header's end, also when it could not be read to its end.
        virtual void endHeader() = 0;
        // A whole line "<path>:0: warning: ...", with its line end.
        virtual void warning(const std::string& line) = 0;
    };

    // Walks the folder `folder` below `base` (both paths, `folder` relative);
    // nothing when it does not exist.
    static void walk(const std::string& base, const std::string& folder, Visitor& visitor);
};
