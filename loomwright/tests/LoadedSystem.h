#pragma once

#include "model/ApplicationParser.h"
#include "model/Flavour.h"
#include "ProgramRun.h"
#include "model/TarnixProject.h"

#include <memory>
#include <string>

class Entity;
class Node;

// A system description loaded in this process, with what loading printed on
// standard output. The XML library is initialised for the whole test program.
class LoadedSystem
{
public:
    LoadedSystem(const std::string& systemXml, const Flavour& flavour = Flavour::posix32());

    ApplicationParser& application() { return *m_application; }
    Node& node(const std::string& name);
    // The first entity of that name on the node: its own, its components' members,
    // and its drivers' and link ports' entities.
    Entity& entity(const std::string& nodeName, const std::string& entityName);
    const std::string& out() const { return m_out; }

private:
    TempDir m_dir;
    std::unique_ptr<TarnixProject> m_project;
    std::unique_ptr<ApplicationParser> m_application;
    std::string m_out;
};
