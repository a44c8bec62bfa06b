/*
 * Holds the settings by which one code base behaves as two: posix32, with the fuller feature set,
 * and macosx. Each set is built once and handed out as a constant reference, and the loading code
 * asks its fields instead of testing the platform.
 */
#include "Flavour.h"

namespace {

// Gives 12 kinds, or 13 with dataQueue, which posix32 asks for and macosx does not.
std::vector<std::string> entityKinds(bool withDataQueue)
{
    std::vector<std::string> kinds = {"task", "port", "semaphore", "event", "dataEvent",
                                      "resource", "fifo", "memoryPool", "packetPool",
                                      "blackBoard", "hub", "memoryBlockQueue"};
    if (withDataQueue)
        kinds.push_back("dataQueue");
    return kinds;
}

Flavour makePosix32()
{
    Flavour f;
    f.platformWord = "posix32";
    f.version = "1.6.9.3";
    f.targetName = "Linux";
    f.entityKinds = entityKinds(true);
    f.nodeGroups = true;
    f.bodiesAndRoutines = true;
    f.memoryGroups = true;
    f.systemVersion = true;
    f.globalIds = true;
    f.numberingAtLoad = false;
    f.extendedNodeSettings = true;
    f.entitySourceFiles = true;
    f.componentVersions = true;
    f.driverEntityRenaming = true;
    // With false, a netLink to an unknown node stops the loading; with true, ApplicationParser
    // takes node 0 for that end.
    f.unknownLinkEndIsFirstNode = false;
    f.xmosChannelCounter = true;
    f.missingNodeNameMessage = true;
    return f;
}

Flavour makeMacosx()
{
    Flavour f;
    f.platformWord = "macosx";
    f.version = "1.6.2.3";
    f.targetName = "MacOSX";
    f.entityKinds = entityKinds(false);
    f.nodeGroups = false;
    f.bodiesAndRoutines = false;
    f.memoryGroups = false;
    f.systemVersion = false;
    f.globalIds = false;
    f.numberingAtLoad = true;
    f.extendedNodeSettings = false;
    f.entitySourceFiles = false;
    f.componentVersions = false;
    f.driverEntityRenaming = false;
    f.unknownLinkEndIsFirstNode = true;
    f.xmosChannelCounter = false;
    f.missingNodeNameMessage = false;
    return f;
}

} // namespace

const Flavour& Flavour::posix32()
{
    // Built on the first call; later calls return the same object, so callers may keep the
    // reference.
    static const Flavour flavour = makePosix32();
    return flavour;
}

const Flavour& Flavour::macosx()
{
    static const Flavour flavour = makeMacosx();
    return flavour;
}
