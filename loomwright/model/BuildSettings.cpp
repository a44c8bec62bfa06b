/*
 * Turns one child element at a time into properties of the object passed in and reports whether it
 * recognised the tag. Paths are split so that directory and file can be used apart, while plain
 * values are stored as given under their tag. The flavour decides whether c-compiler and four
 * further sizes count as settings; without it they return false and the object stays untouched.
 */
#include "model/BuildSettings.h"

#include "cgcore/CGObject.h"
#include "model/DomUtils.h"
#include "model/Flavour.h"
#include "model/ProjectUtils.h"

#include <set>

namespace buildSettings {

namespace {

void readCompiler(CGObject& object, const std::string& tag, const std::string& value)
{
    const std::string path = ProjectUtils::toUnixSeparator(value);
    object.addStringProperty(tag, path);
    // A bare command such as gcc has no directory, so toolchainDir is not set for it.
    if (path.find('/') != std::string::npos)
        object.addStringProperty("toolchainDir", ProjectUtils::getDirectory(path));
}

void readEnvironment(CGObject& object, const std::string& value)
{
    const std::string path = ProjectUtils::toUnixSeparator(ProjectUtils::absolutePath(value));
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        object.addStringProperty("compilerEnvironment", path);
        return;
    }
    // For /opt/env/setup.sh the directory becomes /opt/env and the file setup.sh.
    object.addStringProperty("environmentDir", path.substr(0, slash));
    object.addStringProperty("compilerEnvironment", path.substr(slash + 1));
}

} // namespace

bool read(CGObject& object, const xercesc::DOMElement* child, const Flavour& flavour)
{
    static const std::set<std::string> values = {"debugopt", "compilerOptions",
                                                 "traceBufferSize"};
    static const std::set<std::string> extendedValues = {
        "KernelTask_StackSize", "IdleTask_StackSize", "kernelPacketPoolSize", "rxPacketPoolSize"};
    const std::string tag = dom::tagName(child);
    const std::string value = dom::attribute(child, "value");
    if (tag == "compiler" || (tag == "c-compiler" && flavour.extendedNodeSettings))
        readCompiler(object, tag, value);
    else if (tag == "compilerEnvironment")
        readEnvironment(object, value);
    else if (values.count(tag) || (flavour.extendedNodeSettings && extendedValues.count(tag)))
        object.addStringProperty(tag, value);
    else
        return false;
    return true;
}

} // namespace buildSettings
