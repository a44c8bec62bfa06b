#pragma once

#include <QString>

#include <memory>

class QByteArray;
class QTextDecoder;

// What one output channel of a process prints, given back in whole lines: a
// line that arrives in several chunks comes out once, complete. The bytes are
// decoded in the local 8-bit encoding as they come, so a character split between
// two chunks stays whole; NUL bytes are dropped. A line that grows beyond
// longestLine characters without an end is given back as it stands.
class OutputLineBuffer
{
public:
    static constexpr int longestLine = 65536;

    OutputLineBuffer();
    ~OutputLineBuffer();

    // Takes a chunk of output; returns the lines it completes, each ended by "\n",
    // or an empty text when it completes none.
    QString take(const QByteArray &chunk);
    // The unfinished last line, ended by "\n"; empty when there is none.
    QString takeRest();

private:
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_pending;
};
