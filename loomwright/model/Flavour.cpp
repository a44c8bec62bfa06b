/*
 * Builds the two constant flavours from one table whose rows pair a switch of Flavour with its
 * setting in each build. makeFlavour fills in the texts and entity kinds, then copies one column
 * through member pointers. A new switch needs both a field and a row: without the row its value
 * would be indeterminate.
 */
#include "model/Flavour.h"

namespace {

std::vector<std::string> entityKinds(bool withDataQueue)
{
    std::vector<std::string> kinds = {"task", "port", "semaphore", "event", "dataEvent",
                                      "resource", "fifo", "memoryPool", "packetPool",
                                      "blackBoard", "hub", "memoryBlockQueue"};
    // Only posix32 asks for this kind, so a `dataQueue` element is no entity in the macosx
    // flavour.
    if (withDataQueue)
        kinds.push_back("dataQueue");
    return kinds;
}

// Every switch with its setting in the two builds.
struct Switch
{
    bool Flavour::*member;
    bool posix32;
    bool macosx;
};

const Switch switches[] = {
    {&Flavour::nodeGroups, true, false},
    {&Flavour::bodiesAndRoutines, true, false},
    {&Flavour::memoryGroups, true, false},
    {&Flavour::systemVersion, true, false},
    {&Flavour::globalIds, true, false},
    {&Flavour::numberingAtLoad, false, true},
    {&Flavour::extendedNodeSettings, true, false},
    {&Flavour::entitySourceFiles, true, false},
    {&Flavour::componentVersions, true, false},
    {&Flavour::driverEntityRenaming, true, false},
    {&Flavour::unknownLinkEndIsFirstNode, false, true},
    {&Flavour::xmosChannelCounter, true, false},
    {&Flavour::missingNodeNameMessage, true, false},
    {&Flavour::xsltprocArguments, false, true},
    {&Flavour::buildFolders, false, true},
    {&Flavour::multiCoreNodes, false, true},
};

// build selects the column of the switch table.
Flavour makeFlavour(const char* platformWord, const char* version, const char* targetName,
                    bool withDataQueue, bool Switch::*build)
{
    Flavour f;
    f.platformWord = platformWord;
    f.version = version;
    f.targetName = targetName;
    f.entityKinds = entityKinds(withDataQueue);
    // With build at &Switch::macosx, the first row sets f.nodeGroups to false and the row of
    // numberingAtLoad sets that field to true.
    for (const Switch& s : switches)
        f.*(s.member) = s.*build;
    return f;
}

} // namespace

const Flavour& Flavour::posix32()
{
    // Built at the first call and shared afterwards, so callers can keep the reference.
    static const Flavour flavour =
        makeFlavour("posix32", "1.6.9.3", "Linux", true, &Switch::posix32);
    return flavour;
}

const Flavour& Flavour::macosx()
{
    static const Flavour flavour =
        makeFlavour("macosx", "1.6.2.3", "MacOSX", false, &Switch::macosx);
    return flavour;
}
