#pragma once

#include <string>
#include <vector>

// The names that a C header defines at file scope: its macros (its guard among
// them), type names and tags, enumerators, functions and objects. Read from the
// text alone, without a preprocessor: every `#define`, whether its condition holds
// or not, and every declaration outside function bodies. Parameter names and the
// names inside structures are not defined by the header.
namespace headerNames {

struct Defined
{
    std::string name;
    // "macro", "header guard", "type", "tag", "enumerator", "function" or "object".
    const char* kind;
};

std::vector<Defined> read(const std::string& text);

} // namespace headerNames
