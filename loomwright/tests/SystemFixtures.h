#pragma once

#include <string>

// Small system descriptions written the way the designer writes them.
namespace fixture {

std::string system(const std::string& children);
// A node whose packet pools are sized, so a multi-node run prints no warning.
std::string node(const std::string& name, const std::string& children = "",
                 const std::string& type = "posix32");
// A device driver of type UART with a structure, a transmit task and link ports.
std::string driver(const std::string& name = "d",
                   const std::string& ports = "<linkPort name=\"p\" type=\"serial\"/>");
std::string link(const std::string& source, const std::string& sourcePort,
                 const std::string& target, const std::string& targetPort,
                 const std::string& kind = "bidirectional");

} // namespace fixture
