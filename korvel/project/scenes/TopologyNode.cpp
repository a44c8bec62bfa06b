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
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>
#include <QUndoStack>

#include <cmath>

namespace {

QFont labelFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

// The linear part of a transformation, without its translation.
QTransform linearPart(const QTransform &transform)
{
    return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0);
}

} // namespace

TopologyNode::TopologyNode()
    : m_renderer(std::make_unique<QSvgRenderer>())
    , m_menu(new QMenu)
{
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
    delete m_menu;
}

void TopologyNode::setNode(PXNode *node)
{
    m_node = node;
    m_renderer->load(node->system()->metamodel()->nodeSvgPath(node->type()));
    const QSizeF size = m_renderer->defaultSize();
    m_pictureRect = QRectF(-size.width() * 0.5, -size.height() * 0.5, size.width(), size.height());
    node->setDiagramItem(this);
    updateLabelRect();
}

void TopologyNode::updateLabelRect()
{
    prepareGeometryChange();
    QRectF measured = QFontMetricsF(labelFont(QFont())).boundingRect(m_node->fullName());
    measured.setWidth(measured.width() + 2.0);
    m_labelRect = QRectF(-measured.width() * 0.5, 20 - measured.height() * 0.5, measured.width(), measured.height());
}

QPointF TopologyNode::outlinePoint(const QPointF &towards) const
{
    const qreal distance = std::hypot(towards.x(), towards.y());
    if (distance == 0)
        return QPointF();
    return towards * (10 / distance);
}

QRectF TopologyNode::boundingRect() const
{
    QRectF bounds;
    for (const QRectF &part : {m_pictureRect, m_paintedLabelRect, m_labelRect}) {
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
    paintLabel(painter, option);
    paintPicture(painter, selected);
}

void TopologyNode::paintLabel(QPainter *painter, const QStyleOptionGraphicsItem *option)
{
    painter->setFont(labelFont(painter->font()));
    if (option->state & QStyle::State_Selected) {
        const QRect frame = QRect(qRound(m_labelRect.x()), qRound(m_labelRect.y()), qRound(m_labelRect.width()),
                                  qRound(m_labelRect.height()))
                                .adjusted(-1, -1, 1, 1);
        const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
        painter->fillRect(frame, highlight);
        painter->setPen(option->palette.color(QPalette::Active, QPalette::HighlightedText));
        QStyleOptionFocusRect focus;
        static_cast<QStyleOption &>(focus) = *option;
        focus.rect = frame;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = highlight;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->drawText(m_labelRect, Qt::AlignHCenter | Qt::AlignVCenter, m_node->fullName());
    m_paintedLabelRect = m_labelRect;
}

void TopologyNode::paintPicture(QPainter *painter, bool selected)
{
    const QTransform world = painter->worldTransform();
    const QTransform linear = linearPart(world);
    // The picture of the last paint serves while neither the scale nor the selection changed.
    if (m_picture.isNull() || linear != m_pictureTransform || selected != m_pictureSelected) {
        m_picture = cachedPicture(linear, selected);
        m_pictureTransform = linear;
        m_pictureSelected = selected;
    }
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(world.map(m_pictureRect.topLeft()), m_picture);
    painter->setWorldTransform(world);
}

QPixmap TopologyNode::cachedPicture(const QTransform &linear, bool selected) const
{
    const QString key = QStringLiteral("%1_%2_%3_%4_%5_%6")
                            .arg(m_node->type(), QLatin1String(selected ? "s" : "n"), QString::number(linear.m11()),
                                 QString::number(linear.m12()), QString::number(linear.m21()),
                                 QString::number(linear.m22()));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const QRectF device = linear.mapRect(m_pictureRect);
    picture = QPixmap(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())));
    picture.fill(Qt::transparent);
    QPainter onPicture(&picture);
    onPicture.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    onPicture.setTransform(QTransform::fromTranslate(-m_pictureRect.left(), -m_pictureRect.top()) * linear);
    m_renderer->render(&onPicture, m_pictureRect);
    if (selected) {
        QColor tint = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        tint.setAlphaF(0.3);
        onPicture.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        onPicture.fillRect(m_pictureRect, tint);
    }
    onPicture.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void TopologyNode::paintSimply(QPainter *painter, bool selected)
{
    paintPicture(painter, selected);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QRectF bar = m_labelRect.adjusted(0, m_labelRect.height() * 0.3, 0, -m_labelRect.height() * 0.3);
    painter->fillRect(bar, selected ? highlight : QColor(0x2b, 0x4a, 0x6f));
    m_paintedLabelRect = m_labelRect;
}

BuildSettingEntries TopologyNode::entries() const
{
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
    const QString help = platform ? platform->help : QString();
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showHelpPage(help, help);
}

void TopologyNode::deleteNode()
{
    if (m_node->nodeGroup()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), NodeDeletionRefusals::groupMember(m_node));
        return;
    }
    const QStringList mapped = NodeDeletionRefusals::mappedEntityNames(m_node);
    if (!mapped.isEmpty()) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"), NodeDeletionRefusals::mappedEntities(m_node, mapped));
        return;
    }
    auto *topology = qobject_cast<TopologyScene *>(scene());
    if (!topology)
        return;
    auto *command = new DeleteNodesLinks(topology, {this}, links());
    topology->nothingClicked();
    m_node->system()->undoStack()->push(command);
}
