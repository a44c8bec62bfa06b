#pragma once

#include <QString>

#include <string_view>

// The XML declaration that may open a document: <?xml version="1.x" encoding="..."
// standalone="yes|no"?>, in this order, the last two optional.
struct XmlDeclaration {
    enum class Status { Complete, Incomplete, Malformed };

    // Reads the declaration at the start of `text`, which begins with "<?xml" and white
    // space. Complete sets `length` (up to and with "?>"), `encoding` (a view into
    // `text`, empty when not declared) and `standalone`; Malformed sets `errorAt` and
    // `error`; Incomplete means the text ends before the declaration does.
    static Status read(std::string_view text, XmlDeclaration* declaration);

    size_t length = 0;
    std::string_view encoding;
    bool standalone = false;
    size_t errorAt = 0;
    QString error;
};
