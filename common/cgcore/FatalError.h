#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

// A fatal error of a run: thrown where the error is found, so every object on the
// way up is released in order; main writes the text to its stream and ends the
// program with exit code 1.
class FatalError : public std::runtime_error
{
public:
    enum Stream { StandardOutput, StandardError };

    FatalError(Stream stream, const std::string& text)
        : std::runtime_error(text), m_stream(stream) {}

    Stream stream() const { return m_stream; }

    // Writes the text to `out` or `err`, whichever is its stream.
    void report(std::ostream& out, std::ostream& err) const
    {
        (m_stream == StandardOutput ? out : err) << what() << std::flush;
    }

private:
    Stream m_stream;
};
