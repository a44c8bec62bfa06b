#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A document's type declaration: its internal subset is read for the entities it
// declares, which the reader then expands; element, attribute-list and notation
// declarations are checked for their form and otherwise passed over, and no external
// subset or external entity is ever read.
class XmlDocumentType
{
public:
    enum class Kind { Internal, External, Unparsed };
    struct Entity {
        Kind kind = Kind::Internal;
        std::string text; // the replacement text of an internal entity
    };

    enum class Status { Complete, Incomplete, Malformed };
    struct Result {
        Status status = Status::Incomplete;
        size_t length = 0;  // Complete: the declaration's bytes, up to and with its '>'
        size_t errorAt = 0; // Malformed: where the fault lies
        QString error;      // Malformed: what it is
    };

    // Reads the declaration that `text` starts with ("<!DOCTYPE"). Incomplete when the
    // text ends before the declaration does.
    Result read(std::string_view text);

    // A general entity that the internal subset declares, or null.
    const Entity* entity(std::string_view name) const;

private:
    friend class XmlSubsetReader;
    std::unordered_map<std::string, Entity> generalEntities;
    std::unordered_map<std::string, Entity> parameterEntities;
};
