#pragma once

#include <string>
#include <vector>

// What differs between the builds of the generator: the Linux build
// (Loomwright-posix32) and the macOS build (Loomwright-macosx). Every difference is a
// constant or a switch here; the code asks the flavour and never the platform.
struct Flavour
{
    std::string platformWord; // usage text and the `hostPlatform` of nodes
    std::string version;      // banner, usage text, generated-file headers
    std::string targetName;   // tool-information line of generated files
    std::vector<std::string> entityKinds; // element names that count as entities

    bool nodeGroups;            // `nodeGroup` elements, member names, the "G:n" link ends
    bool bodiesAndRoutines;     // `bodies`, `InterruptServiceRoutine` children of nodes
    bool memoryGroups;          // `memoryGroups`, group names, memory regions
    bool systemVersion;         // the root's `systemVersion` attribute
    bool globalIds;             // global ids, `kernelTaskId`, packet pools named by node id
    bool numberingAtLoad;       // entities numbered at the end of a node's load, system
                                // tasks appended (kernel task first), sizes from the element
    bool extendedNodeSettings;  // `c-compiler`, stack and pool sizes read as node settings
    bool entitySourceFiles;     // tasks keep their own `sourceFile`s
    bool componentVersions;     // `version`/`versionDefine` of components, member origin
    bool driverEntityRenaming;  // driver entities renamed while the driver loads
    bool unknownLinkEndIsFirstNode; // a link end naming no node stands for node 0
    bool xmosChannelCounter;    // channels of "xmos" nodes numbered across the node
    bool missingNodeNameMessage; // "No Node name specified" rather than the name check
    bool xsltprocArguments;     // generated Makefile: xsltproc, stylesheet before document
    bool buildFolders;          // a `Build` folder in every node's output folder
    bool multiCoreNodes;        // `core` children of a node are its cores

    static const Flavour& posix32();
    static const Flavour& macosx();
};
