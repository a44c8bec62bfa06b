/*
 * Shows one node as its type's picture with its full name, and serves the node's context menu.
 * setNode() comes before any painting or menu action, as these read the node it stores; it also
 * loads the picture and measures the label. Both rectangles feed boundingRect(), and paint()
 * chooses between a readable label and a plain bar by scale. Menu additions go through entries(),
 * while deletion passes its checks before a command reaches the undo stack.
 */
#include "project/scenes/TopologyNode.h"

#include "project/PXNode.h"
#include "project/PXPlatform.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/scenes/BuildSettingEntries.h"
#include "project/scenes/DeleteNodesLinks.h"
#include "project/scenes/NodeBuildSettingCommands.h"
#include "project/scenes/NodeDeletionRefusals.h"
#include "project/scenes/TopologyScene.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QUndoStack>

#include <cmath>

namespace {

QFont labelFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

TopologyNode::TopologyNode()
    : m_menu(new QMenu)
{
    // Each text is paired with the slot it triggers, in the order shown in the menu.
    const QList<QPair<const char *, void (TopologyNode::*)()>> actions{
        {"Add File", &TopologyNode::addFile},
        {"Add Library", &TopologyNode::addLib},
        {"Add QEL Library", &TopologyNode::addQelLib},
        {"Add Absolute Library Path", &TopologyNode::addLibraryPath},
        {"Add Project Relative Library Path", &TopologyNode::addProjectRelativeLibraryPath},
        {"Add Absolute Include Path", &TopologyNode::addIncludePath},
        {"Add Project Relative Include Path", &TopologyNode::addProjectRelativeIncludePath},
        {"Add CFLAG", &TopologyNode::addCFlag},
        {"Delete", &TopologyNode::deleteNode},
        {"Help", &TopologyNode::showHelp},
        {"Node Configuration", &TopologyNode::configureNode},
    };
    for (const auto &action : actions)
        connect(m_menu->addAction(QString::fromLatin1(action.first)), &QAction::triggered, this, action.second);
}

TopologyNode::~TopologyNode()
{
    // The node may be bound to another item by now, and that binding must survive; only a pointer
    // to this item is cleared, so that it does not dangle.
    if (m_node && m_node->diagramItem() == this)
        m_node->setDiagramItem(nullptr);
    delete m_menu;
}

void TopologyNode::setNode(PXNode *node)
{
    m_node = node;
    m_picture.load(node->type(), node->system()->metamodel()->nodeSvgPath(node->type()));
    node->setDiagramItem(this);
    // Comes after the node is stored, since the label is measured from the node's full name.
    updateLabelRect();
}

void TopologyNode::updateLabelRect()
{
    // Must run before the label's rectangle changes, because boundingRect() depends on it and the
    // scene has to take note of the old bounds first.
    prepareGeometryChange();
    QRectF measured = QFontMetricsF(labelFont(QFont())).boundingRect(m_node->fullName());
    measured.setWidth(measured.width() + 2.0);
    // Centred on x = 0 and y = 20: a text measured 58 wide and 14 high is widened to 60 and gets
    // the rectangle from (-30, 13), 60 by 14.
    m_labelRect = QRectF(-measured.width() * 0.5, 20 - measured.height() * 0.5, measured.width(), measured.height());
}

QPointF TopologyNode::outlinePoint(const QPointF &towards) const
{
    // The result lies on a circle of radius 10 around the origin: towards (3, 4) the distance is
    // 5, which gives (6, 8). A zero vector has no direction and would divide by zero, so it yields
    // the origin.
    const qreal distance = std::hypot(towards.x(), towards.y());
    if (distance == 0)
        return QPointF();
    return towards * (10 / distance);
}

QRectF TopologyNode::boundingRect() const
{
    QRectF bounds;
    // The label painted last counts as well as the current one. After a change to a shorter name
    // the old, wider text still lies within the bounds and is painted over. Before the first paint
    // that rectangle is null and is skipped.
    for (const QRectF &part : {m_picture.rect(), m_paintedLabelRect, m_labelRect}) {
        if (!part.isNull())
            bounds = bounds.united(part);
    }
    return bounds;
}

void TopologyNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const bool selected = option->state & QStyle::State_Selected;
    if (QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) < detailScale) {
        paintSimply(painter, selected);
        return;
    }
    // The picture comes second and so covers the label where they meet; paintSimply() has the
    // opposite order.
    paintLabel(painter, option);
    m_picture.paint(painter, selected);
}

void TopologyNode::paintLabel(QPainter *painter, const QStyleOptionGraphicsItem *option)
{
    painter->setFont(labelFont(painter->font()));
    // The selection is painted before the text, which then stands on top of it.
    if (option->state & QStyle::State_Selected)
        paintLabelSelection(painter, option, m_labelRect);
    painter->drawText(m_labelRect, Qt::AlignHCenter | Qt::AlignVCenter, m_node->fullName());
    m_paintedLabelRect = m_labelRect;
}

void TopologyNode::paintSimply(QPainter *painter, bool selected)
{
    m_picture.paint(painter, selected);
    paintLabelBar(painter, m_labelRect, selected);
    m_paintedLabelRect = m_labelRect;
}

BuildSettingEntries TopologyNode::entries() const
{
    // These command kinds are the free classes of NodeBuildSettingCommands.h, and the node goes by
    // its full name, where the group's menu uses the plain name.
    return BuildSettingEntries(
        m_node, m_node->fullName(),
        &makeBuildSettingAddition<AddFile, AddLib, AddQelLib, AddLibraryPath, AddIncludePath, AddCFlag>);
}

void TopologyNode::addFile()
{
    entries().addFile();
}

void TopologyNode::addLib()
{
    entries().addLib();
}

void TopologyNode::addQelLib()
{
    entries().addQelLib();
}

void TopologyNode::addLibraryPath()
{
    entries().addLibraryPath();
}

void TopologyNode::addProjectRelativeLibraryPath()
{
    // The caller supplies the wording for a path already present, and the node group's menu passes
    // its own.
    entries().addProjectRelativeLibraryPath(QStringLiteral("This library path is already present in the Node."));
}

void TopologyNode::addIncludePath()
{
    entries().addIncludePath();
}

void TopologyNode::addProjectRelativeIncludePath()
{
    entries().addProjectRelativeIncludePath();
}

void TopologyNode::addCFlag()
{
    entries().addCFlag();
}

void TopologyNode::configureNode()
{
    PXPrompt::instance()->configureNode(m_node);
}

void TopologyNode::showHelp()
{
    const PXPlatform *platform = m_node->platform();
    // A node without a platform leads to an empty page name, which still goes to the workbench;
    // without a workbench nothing happens.
    const QString help = platform ? platform->help : QString();
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showHelpPage(help, help);
}

void TopologyNode::deleteNode()
{
    // Asked before the mapped entities, so a group member that also has entities gets only the
    // group message. groupMember() relies on this check, as it uses the group without one.
    if (m_node->nodeGroup()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), NodeDeletionRefusals::groupMember(m_node));
        return;
    }
    const QStringList mapped = NodeDeletionRefusals::mappedEntityNames(m_node);
    if (!mapped.isEmpty()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), NodeDeletionRefusals::mappedEntities(m_node, mapped));
        return;
    }
    // The cast gives null when the item is in no scene or in one of another kind; the deletion
    // then ends before a command is made.
    auto *topology = qobject_cast<TopologyScene *>(scene());
    if (!topology)
        return;
    // The node's links go into the same command, so one undo step covers both.
    auto *command = new DeleteNodesLinks(topology, {this}, links());
    topology->nothingClicked();
    // push() runs redo() at once and takes over the command, so it stays the last step and nothing
    // here touches the item afterwards.
    m_node->system()->undoStack()->push(command);
}
