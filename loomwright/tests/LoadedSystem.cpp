/*
 * Loads a system description inside the test process and looks up nodes and entities in the
 * resulting model. Construction writes the XML into a temporary project, then builds the project
 * object and the parser on top of it while standard output is captured. The lookups search the
 * parser's model and throw on an unknown name. The XML session they depend on is opened once, by a
 * global test environment, before the first test runs.
 */
#include "LoadedSystem.h"

#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/Component.h"
#include "model/Entity.h"
#include "model/Node.h"
#include "cgcore/XercesSession.h"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>

namespace {

class XercesEnvironment : public testing::Environment
{
public:
    void SetUp() override { m_session = std::make_unique<XercesSession>(); }
    void TearDown() override { m_session.reset(); }

private:
    std::unique_ptr<XercesSession> m_session;
};

// Registered during static initialisation, ahead of `RUN_ALL_TESTS`; googletest takes ownership
// and deletes it.
testing::Environment* const xercesEnvironment =
    testing::AddGlobalTestEnvironment(new XercesEnvironment);

} // namespace

LoadedSystem::LoadedSystem(const std::string& systemXml, const Flavour& flavour)
{
    const auto projectFile = writeProject(m_dir.path(), "system", systemXml);
    testing::internal::CaptureStdout();
    try {
        m_project = std::make_unique<TarnixProject>((binDir() / "Loomwright").string(),
                                                    projectFile.string(), flavour);
        m_application = std::make_unique<ApplicationParser>(
            m_project.get(), (m_dir.path() / "Configuration" / "system.system").string(),
            (binDir() / "System.xsd").string());
    } catch (...) {
        // Buffered text must reach the capture before it is read, and the capture must end here
        // too, or the next `CaptureStdout` would abort.
        std::cout.flush();
        m_out = testing::internal::GetCapturedStdout();
        throw;
    }
    std::cout.flush();
    m_out = testing::internal::GetCapturedStdout();
}

Node& LoadedSystem::node(const std::string& name)
{
    Node* node = m_application->getNodeByName(name);
    if (!node)
        node = m_application->getVirtualNodeByName(name);
    if (!node)
        throw std::runtime_error("no node " + name);
    return *node;
}

Entity& LoadedSystem::entity(const std::string& nodeName, const std::string& entityName)
{
    // Order decides between equal names: drivers' entities first, then each own entity, directly
    // followed by its members.
    std::vector<Entity*> all;
    Node& owner = node(nodeName);
    for (const auto& driver : owner.getDeviceDrivers())
        driver->getEntities(all);
    for (const auto& entity : owner.entities()) {
        all.push_back(entity.get());
        if (const auto* component = dynamic_cast<const Component*>(entity.get()))
            component->members().appendAll(all);
    }
    for (Entity* entity : all)
        if (entity->getProperty("name") == entityName)
            return *entity;
    throw std::runtime_error("no entity " + entityName + " on " + nodeName);
}
