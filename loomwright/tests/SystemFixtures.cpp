/*
 * Builds small XML system descriptions by string concatenation, from the inside out: driver text
 * becomes part of a node's children, and the joined node and link texts go to system, which adds
 * the declaration and the root element. Arguments are inserted unescaped, so they must already be
 * valid in XML.
 */
#include "SystemFixtures.h"

namespace fixture {

std::string system(const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<system rtosDir=\"/opt/rtos\" version=\"1.8.0\">\n" + children
        + "</system>\n";
}

// The children come right before the closing tag, so they bring their own indentation and final
// newline.
std::string node(const std::string& name, const std::string& children, const std::string& type)
{
    return "    <node name=\"" + name + "\" type=\"" + type
        + "\">\n        <rxPacketPoolSize value=\"4\"/>\n"
          "        <kernelPacketPoolSize value=\"4\"/>\n"
        + children + "    </node>\n";
}

std::string driver(const std::string& name, const std::string& ports)
{
    return "        <deviceDriver name=\"" + name
        + "\" type=\"UART\">\n"
          "            <structure label=\"cfg\" type=\"UartCfg\"/>\n"
          "            <task name=\"txTask\"/>\n            "
        + ports + "\n        </deviceDriver>\n";
}

std::string link(const std::string& source, const std::string& sourcePort,
                 const std::string& target, const std::string& targetPort, const std::string& kind)
{
    return "    <netLink source=\"" + source + "\" sourcePort=\"" + sourcePort + "\" target=\""
        + target + "\" targetPort=\"" + targetPort + "\" kind=\"" + kind + "\"/>\n";
}

} // namespace fixture
