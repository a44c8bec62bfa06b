#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of a text from the input that a message shows.
const std::size_t shownTextBytes = 256;
// The most bytes of a message of the XML library that an error line shows: it may
// quote a text of the document, and has words of its own.
const std::size_t libraryMessageBytes = 4 * shownTextBytes;

// A text from the input (a name, a value) as a message shows it: whole when it has
// at most `bytes` bytes; otherwise as many of its first characters as fit, followed
// by "…", so that a huge name cannot flood the message, its stream and the panes
// that show it.
std::string shown(std::string_view text, std::size_t bytes = shownTextBytes);
