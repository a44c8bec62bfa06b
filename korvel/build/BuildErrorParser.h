#pragma once

#include <QString>

#include <optional>

// One row of the error list: what a compiler or the configuration generator
// printed about a line of a file.
struct BuildError
{
    QString description;
    QString file;
    QString line;
};

// Reads the file-and-line forms out of build output: "<file>:<line>:<column>:<text>"
// and "<file>:<line>:<text>", a Windows drive letter in front of the file allowed.
namespace BuildErrorParser {

// The row of one printed line, or nothing when the line names no file and line
// (or is one of gcc's notes on undeclared identifiers).
std::optional<BuildError> parse(const QString &line);

} // namespace BuildErrorParser
