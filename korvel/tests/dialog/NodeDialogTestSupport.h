#pragma once

#include "PropertyTestSupport.h"
#include "dialog/NodeConfigurationDialog.h"
#include "dialog/NodePartsPage.h"
#include "project/PXDevice.h"
#include "project/PXLinkPort.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

// The Gateway has three TCP link ports on its net0 (the first linked to the
// Monitor) and a UART without ports; the Bare node has none of either.
inline QByteArray nodePartsSystem()
{
    return R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toMonitor"/>
            <linkPort type="tcp" name="spare"/>
            <linkPort type="tcp" name="extra"/>
        </deviceDriver>
        <deviceDriver type="UART" name="uart0"/>
    </node>
    <node name="Monitor" type="posix32">
        <deviceDriver type="TCP" name="net0"><linkPort type="tcp" name="toGateway"/></deviceDriver>
    </node>
    <node name="Bare" type="posix32"/>
    <netLink source="Gateway" target="Monitor" sourcePort="toMonitor" targetPort="toGateway" kind="bidirectional"/>
</system>
)";
}

// The entries of a page's "+" menu.
inline QStringList menuEntries(const NodePartsPage *page)
{
    QStringList entries;
    for (const QAction *action : page->addButton()->menu()->actions())
        entries << action->text();
    return entries;
}

// Adds a part of the type through the "+" menu; false when the menu lacks it.
inline bool addThroughMenu(NodePartsPage *page, const QString &type)
{
    for (QAction *action : page->addButton()->menu()->actions()) {
        if (action->text() == type) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// The names of a node's link ports, in the node's order.
inline QStringList linkPortNames(const PXNode *node)
{
    QStringList names;
    for (const PXLinkPort *port : node->linkPorts())
        names << port->value("name");
    return names;
}

inline QStringList deviceNames(const PXNode *node)
{
    QStringList names;
    for (const PXDevice *device : node->devices())
        names << device->value("name");
    return names;
}

// Chooses the part of that name in a page's chooser, as the user does.
inline void choose(NodePartsPage *page, const QString &name)
{
    page->chooser()->setCurrentIndex(page->chooser()->findText(name));
}
