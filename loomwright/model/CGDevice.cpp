/*
 * Reads a device's children in document order: init functions become field properties, and other
 * elements are deep-copied as content. The running channel number passes by reference through each
 * init function. On xmos nodes of a flavour with the channel counter it starts from the node's
 * count and is written back, so the order in which devices load decides their numbers.
 */
#include "model/CGDevice.h"

#include "model/CGDeviceDriver.h"
#include "model/DomUtils.h"
#include "model/Flavour.h"
#include "model/Node.h"
#include "model/ProjectUtils.h"
#include "model/TarnixProject.h"

CGDevice::CGDevice(TarnixProject* project, CGDeviceDriver* parent)
    : CGObject(project, parent)
{
}

bool CGDevice::load(const xercesc::DOMElement* element)
{
    Node* node = static_cast<CGDeviceDriver*>(getParent())->node();
    // On "xmos" nodes the channel numbers run on across all devices of the node.
    const bool nodeWideChannels =
        getProject()->flavour().xmosChannelCounter && node->getProperty("platform") == "xmos";
    int channel = nodeWideChannels ? node->channelCount() : 0;
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        if (dom::tagName(child) == "initFunction")
            loadInitFunction(child, channel);
        else
            m_content.push_back(dom::deepCopy(child));
    }
    // Written back after the last child, so the next device on the node continues from here.
    if (nodeWideChannels)
        node->setChannelCount(channel);
    return true;
}

void CGDevice::loadInitFunction(const xercesc::DOMElement* initFunction, int& channel)
{
    addStringProperty("initFunctionName", dom::attribute(initFunction, "name"));
    int order = 0;
    for (const xercesc::DOMElement* child : dom::childElements(initFunction)) {
        const std::string tag = dom::tagName(child);
        if (tag != "channel" && tag != "attribute")
            continue;
        auto* field = new CGFieldProperty(this, child);
        field->setType(tag);
        if (tag == "channel")
            field->addValue("num", ProjectUtils::intToString(channel++));
        // Channels and attributes share this position: channel, attribute, channel starting at
        // channel 4 gives num 4 and 5 but orderNum 0, 1 and 2.
        field->addValue("orderNum", ProjectUtils::intToString(order++));
        addProperty(tag + "_" + dom::attribute(child, "name"), field);
    }
}
