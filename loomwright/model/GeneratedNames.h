#pragma once

#include "model/InstallationNames.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

class ApplicationParser;
class Node;

// Every name that the generated build defines, in the name space where it defines
// it, with what gives it: the folders and files in `Output/`, the targets of
// `Output/Makefile`, the C names that a node's sources see (the macros of the
// node-data headers and the node's name, which its sources are compiled with, the
// enumerators of the users' tasks and hubs, and what the build knows before any
// generated file: keywords, the compiler's and the C library's macros, the names of
// the installation's headers), and the names of the entities of each node and each
// core. A name given twice in one space ends the run, before anything is written,
// with "<file>:<line>: error:" naming both holders; names that differ in case are
// different names.
class GeneratedNames
{
public:
    // Starts with the names that the build defines of its own, which no part of the
    // system may take.
    explicit GeneratedNames(std::string fileName);

    // What the headers of the installation define (InstallationNames), which every
    // node's sources include. A folder or header that cannot be read is named in a
    // warning on standard error.
    void addInstallation(const std::string& rtosDir);
    // A node's name while its system loads: a C name in the node's build.
    void addNodeName(const Node& node);
    // Every other name of the loaded and checked system.
    void addSystem(const ApplicationParser& application);

private:
    enum Space { OutputEntry, MakeTarget, CName, NodeEntity, spaceCount };
    // What gives a name ("the task x of the node A") and "<file>:<line>" of its
    // element; no place for the build's own names.
    struct Holder
    {
        std::string what;
        std::string place;
    };

    void add(Space space, const std::string& name, const Holder& holder);
    // The holder of a C name that the build knows before any generated file: its
    // own names and the C dialect's and library's first, then the installation's.
    std::optional<Holder> knownHolder(const std::string& name) const;
    void addBuildOwnNames();
    void addMakeEntry(const std::string& name, const Holder& holder);
    void addNodeNames(const Node& node);
    void addCoreNames(const Node& core);
    // The names of the node's (or core's) entities in `scope`, and when `cNames`
    // their C names.
    void addEntities(const Node& node, const std::string& scope, bool cNames);
    void requireOneDriverPerType(const Node& node) const;
    void requireUnreserved(const std::string& name, const Holder& holder) const;
    [[noreturn]] void refuse(Space space, const std::string& name, const Holder& earlier,
                             const Holder& later) const;

    std::string m_fileName;
    std::array<std::unordered_map<std::string, Holder>, spaceCount> m_holders;
    InstallationNames m_installation;
};
