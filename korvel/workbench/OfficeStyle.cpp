/*
 * Paints menus, tabs, dock titles, tool bars and the main window's background over Qt's fusion
 * style, which handles whatever is not caught here. The draw functions switch on the element: a
 * return means the element is finished, possibly with nothing drawn, while a break or the default
 * case passes it on to fusion. The gradients are built once in the constructor without a position,
 * and each paint places a copy of one over its own rectangle. Sizes and painting depend on each
 * other: pixelMetric and sizeFromContents reserve the room that the fixed offsets in the drawing
 * code use up.
 */
#include "workbench/OfficeStyle.h"

#include <QCommonStyle>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace {

const QColor frameColour(110, 110, 143);
const QColor tabBorderColour(172, 168, 153);
const QColor selectedBorderColour(127, 157, 185);
const QColor paperColour(254, 254, 252);

// The status bar's background, one pixel wide, tiled along the bar.
const char *const statusBarStrip[] = {
    "1 23 20 1",
    "a c #959385", "b c #bfbdb0", "c c #d7d4c5", "d c #e8e5d4", "e c #eeebd9", "f c #ece9d8", "g c #ebe8d6",
    "h c #ebe8d4", "i c #eae6d3", "j c #e7e4d1", "k c #e3e1cd", "l c #dddbc7", "m c #d9d6c0", "n c #dfdcca",
    "o c #000000", "p c #000000", "q c #000000", "r c #000000", "s c #000000", "t c #000000",
    "a", "b", "c", "d", "e", "f", "f", "f", "f", "f", "f", "f", "f", "f", "g", "g", "h", "i", "j", "k", "l", "m", "n"};

// The tool-bar grip: four dark dots, each with a light shadow right and below.
const char *const toolBarGrip[] = {
    "3 25 3 1", "d c #A0A0A0", "l c #FFFFFF", ". c None",
    "...", "...", "...", "...",
    "dd.", "ddl", ".ll", "...",
    "dd.", "ddl", ".ll", "...",
    "dd.", "ddl", ".ll", "...",
    "dd.", "ddl", ".ll", "...",
    "...", "...", "...", "...", "..."};

QLinearGradient pairGradient(const QColor &first, const QColor &second, double middleMix)
{
    QLinearGradient gradient;
    gradient.setColorAt(0.0, first);
    if (middleMix > 0)
        gradient.setColorAt(0.5, OfficeStyle::mix(first, second, middleMix));
    gradient.setColorAt(1.0, second);
    return gradient;
}

// The rectangle from one corner point to the other, both included.
QRect corners(int x1, int y1, int x2, int y2)
{
    // QRect counts both corner points as inside, so corners(0, 0, 9, 9) is 10 pixels wide. An
    // outline drawn with a one-pixel pen reaches one pixel further right and down, which is why
    // many callers pass r.right() - 1 or r.bottom() - 1.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// A checked downcast: the type must match and the version be at least the one whose fields are
// read, since later versions only add fields. A null option gives null, so callers need test only
// the result.
template <typename Option>
const Option *optionOf(const QStyleOption *option, int version, int type)
{
    return option && option->version >= version && option->type == type ? static_cast<const Option *>(option)
                                                                          : nullptr;
}

const QStyleOptionTab *tabOption(const QStyleOption *option)
{
    return optionOf<QStyleOptionTab>(option, 3, QStyleOption::SO_Tab);
}

// A tab standing alone counts as first too; such a tab shows its slanted left side in full and has
// its text moved right to clear it.
bool isFirstTab(const QStyleOptionTab *tab)
{
    return tab->position == QStyleOptionTab::Beginning || tab->position == QStyleOptionTab::OnlyOneTab;
}

bool isTriangular(QTabBar::Shape shape)
{
    return shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

} // namespace

// The fusion style is the base that every unhandled element falls back on. The window gradient is
// the one without a middle stop.
OfficeStyle::OfficeStyle()
    : QProxyStyle(QStringLiteral("fusion"))
    , m_toolBarGradient(pairGradient(QColor(250, 249, 245), QColor(192, 192, 168), 0.75))
    , m_menuIconGradient(pairGradient(QColor(250, 249, 245), QColor(192, 192, 168), 0.75))
    , m_menuBarItemGradient(pairGradient(QColor(252, 252, 249), QColor(246, 245, 237), 0.5))
    , m_windowGradient(pairGradient(QColor(229, 229, 215), QColor(244, 241, 231), 0))
    , m_tabGradient(pairGradient(QColor(254, 253, 253), QColor(241, 239, 226), 0.5))
    , m_dockTitleGradient(pairGradient(QColor(59, 128, 235), QColor(49, 106, 197), 0.5))
{
}

OfficeStyle::~OfficeStyle() = default;

// The factor is the share of the first colour: 1 gives the first, 0 the second. Fractions are cut
// off, not rounded, and each channel is capped at 255, the most QColor accepts.
QColor OfficeStyle::mix(const QColor &first, const QColor &second, double factor)
{
    const auto channel = [factor](int a, int b) { return qMin(255, int(factor * a + (1 - factor) * b)); };
    return QColor(channel(first.red(), second.red()), channel(first.green(), second.green()),
                  channel(first.blue(), second.blue()));
}

// One part window colour to six parts base colour, in whole numbers: a window red of 240 and a
// base red of 255 give (240 + 1530) / 7 = 252.
QColor OfficeStyle::menuBackground(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    return QColor((window.red() + 6 * base.red()) / 7, (window.green() + 6 * base.green()) / 7,
                  (window.blue() + 6 * base.blue()) / 7);
}

// Works on a copy, so the shared member gradient stays without a position for the next paint.
// Beyond the two points the end colours simply continue.
QLinearGradient OfficeStyle::at(const QLinearGradient &gradient, QPointF start, QPointF finalStop)
{
    QLinearGradient placed(gradient);
    placed.setStart(start);
    placed.setFinalStop(finalStop);
    return placed;
}

void OfficeStyle::polish(QWidget *widget)
{
    if (auto *menuBar = qobject_cast<QMenuBar *>(widget)) {
        // With no fill of its own, and with its empty area left undrawn by drawControl, the menu
        // bar lets the main window's gradient show through.
        menuBar->setAutoFillBackground(false);
    } else if (auto *statusBar = qobject_cast<QStatusBar *>(widget)) {
        // The palette's Window brush is painted only when the widget fills its own background, so
        // the strip needs this flag to appear.
        statusBar->setAutoFillBackground(true);
        QPalette palette = statusBar->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(QPixmap(statusBarStrip)));
        statusBar->setPalette(palette);
    }
}

void OfficeStyle::polish(QPalette &palette)
{
    // Disabled widgets keep the active background, so that disabling one does not change the
    // colour of its area; the text colours are left alone.
    palette.setBrush(QPalette::Disabled, QPalette::Window, palette.brush(QPalette::Active, QPalette::Window));
    palette.setBrush(QPalette::Disabled, QPalette::Base, palette.brush(QPalette::Active, QPalette::Base));
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(122, 150, 223));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, QColor(216, 228, 248));
}

void OfficeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    // This test relies on the order of Qt's enumeration. A case added to the switch below must lie
    // between these two values, or it is never reached.
    if (element < PE_FrameMenu || element > PE_Widget) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    switch (element) {
    case PE_FrameMenu:
        drawMenuFrame(option, painter, widget);
        return;
    case PE_FrameStatusBarItem:
        // Returning without drawing leaves the items of the status bar frameless; a break here
        // would not reach fusion either, as the fallback is in the default case.
        return;
    case PE_FrameTabBarBase:
        if (auto *base = optionOf<QStyleOptionTabBarBase>(option, 2, QStyleOption::SO_TabBarBase)) {
            painter->save();
            painter->setBrush(paperColour);
            painter->setPen(tabBorderColour);
            // Page tabs get a single line along the top. For tabs at the bottom the rectangle is
            // pushed out to the left, top and right, so that within r only its fill and its bottom
            // line remain. Other shapes get nothing.
            if (base->shape == QTabBar::TriangularNorth)
                painter->drawLine(r.left(), r.top(), r.right(), r.top());
            else if (base->shape == QTabBar::RoundedSouth)
                painter->drawRect(corners(r.left() - 1, r.top() - 1, r.right() + 2, r.bottom() - 1));
            painter->restore();
        }
        return;
    // The hover box. Besides tool buttons, drawMenuBarItem and drawMenuItem ask for it through
    // proxy(), so a change here shows in all of them.
    case PE_PanelButtonTool:
        painter->save();
        painter->setPen(QColor(49, 106, 197));
        painter->setBrush(QColor(193, 210, 238));
        // The rectangle is made one pixel smaller so that its outline stays inside: for r from 0
        // to 21 the edges are painted at 0 and 21.
        painter->drawRect(corners(r.left(), r.top(), r.right() - 1, r.bottom() - 1));
        painter->restore();
        return;
    case PE_IndicatorToolBarHandle:
        painter->drawPixmap(QPointF(5.0, 1.0), QPixmap(toolBarGrip));
        return;
    case PE_Widget:
        // Only a main window gets the background; for any other widget this element draws nothing.
        // Both gradient points share the same y, so the colours run from left to right.
        if (qobject_cast<const QMainWindow *>(widget)) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(at(m_windowGradient, r.topLeft(), QPointF(r.right(), r.top())));
            painter->drawRect(r);
            painter->restore();
        }
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void OfficeStyle::drawMenuFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QRect r = option->rect;
    painter->save();
    painter->setPen(frameColour);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(corners(r.left(), r.top(), r.right() - 1, r.bottom() - 1));
    // The menu's own background colour now serves as the pen, to paint over part of the border
    // just drawn.
    painter->setPen(menuBackground(option->palette));
    // The popup's top border is erased where it touches its menu-bar item.
    const auto *menu = qobject_cast<const QMenu *>(widget);
    // Only a menu whose parent is a menu bar has its border opened; others keep the full frame.
    const auto *menuBar = menu ? qobject_cast<const QMenuBar *>(menu->parentWidget()) : nullptr;
    if (menuBar && menuBar->inherits("QMenuBar")) {
        const int width = menuBar->actionGeometry(menu->menuAction()).width();
        // The line stays one pixel inside each end of the item's width, which keeps the side
        // borders whole: an item 50 wide erases x from 1 to 48.
        painter->drawLine(1, 0, width - 2, 0);
    }
    painter->restore();
}

void OfficeStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case CE_MenuBarEmptyArea:
    // Nothing is drawn, so whatever lies behind the menu bar and the splitter stays visible.
    case CE_Splitter:
        return;
    case CE_MenuEmptyArea:
        painter->save();
        painter->setBrush(menuBackground(option->palette));
        painter->drawRect(option->rect);
        painter->restore();
        return;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter, widget);
        return;
    case CE_MenuItem:
        drawMenuItem(option, painter, widget);
        return;
    case CE_TabBarTabShape:
        // Two shapes are drawn here and the others go to fusion. An option that is no tab option
        // of the needed version draws nothing. The helpers rely on this test and use the tab
        // without checking it again.
        if (const QStyleOptionTab *tab = tabOption(option)) {
            if (tab->shape == QTabBar::RoundedSouth) {
                drawRoundedSouthTabShape(option, painter);
                return;
            }
            if (tab->shape == QTabBar::TriangularNorth) {
                drawPageTabShape(option, painter);
                return;
            }
            break;
        }
        return;
    case CE_TabBarTabLabel:
        if (const QStyleOptionTab *tab = tabOption(option)) {
            // Only page tabs get their label here; the labels of RoundedSouth tabs come from
            // fusion although their shape does not.
            if (tab->shape == QTabBar::TriangularNorth) {
                drawTabLabel(option, painter, widget);
                return;
            }
            break;
        }
        return;
    case CE_DockWidgetTitle:
        drawDockTitle(option, painter);
        return;
    case CE_ToolBar:
        drawToolBar(option, painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void OfficeStyle::drawMenuBarItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = optionOf<QStyleOptionMenuItem>(option, 1, QStyleOption::SO_MenuItem);
    if (!item)
        return;
    const QRect r = option->rect;
    painter->save();
    painter->setPen(frameColour);
    const bool pressed = option->state & State_Sunken;
    // An item whose menu is open can be both selected and sunken; leaving out the pressed case
    // keeps the hover box from being drawn under the pressed look.
    if ((option->state & State_Selected) && !pressed) {
        QStyleOption box;
        box.palette = option->palette;
        box.rect = r;
        proxy()->drawPrimitive(PE_PanelButtonTool, &box, painter, widget);
    }
    if (pressed) {
        // The span from 1 to 17 fits the fixed item height of 19 that sizeFromContents returns;
        // change the two together.
        painter->setBrush(at(m_menuBarItemGradient, QPointF(0, 1), QPointF(0, 17)));
        painter->setPen(frameColour);
        painter->drawRect(corners(r.left(), r.top(), r.right(), r.bottom() - 1));
    }
    if (!item->text.isEmpty()) {
        painter->setPen(Qt::black);
        // With only vertical centring given, the text starts at the left, 8 pixels in, and is not
        // cut off at the rectangle's edge.
        painter->drawText(corners(r.left() + 8, r.top(), r.right(), r.bottom()),
                          Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic, item->text);
    }
    painter->restore();
}

// Paints an item from back to front: the two column backgrounds, the hover box, then the separator
// line, icon or check mark, text and arrow. The order matters, because each background would cover
// whatever was drawn before it.
void OfficeStyle::drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = optionOf<QStyleOptionMenuItem>(option, 1, QStyleOption::SO_MenuItem);
    if (!item)
        return;
    const QRect r = option->rect;
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool enabled = option->state & State_Enabled;
    const bool selected = option->state & State_Selected;
    // The icon column is at least 24 wide and grows with the menu's widest icon: 16 stays at 24,
    // 32 gives 32. The text column begins one pixel after it, so labels line up throughout the
    // menu.
    const int c = qMax(24, item->maxIconWidth);
    const QRect iconRect = corners(r.left(), r.top(), c, r.bottom());
    const QRect textRect = corners(c + 1, r.top(), r.right(), r.bottom());

    painter->save();
    painter->fillRect(iconRect, at(m_menuIconGradient, QPointF(0, 0), QPointF(c, 0)));
    painter->fillRect(textRect, menuBackground(option->palette));
    // A disabled item gets no box even while the pointer or keyboard is on it.
    if (selected && enabled) {
        QStyleOption box(*option);
        box.rect = corners(r.left() + 1, r.top(), r.right() - 3, r.bottom());
        proxy()->drawPrimitive(PE_PanelButtonTool, &box, painter, widget);
    }
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(frameColour);
        // sizeFromContents makes separators 3 pixels high, so the line falls on the middle row:
        // top 10 and bottom 12 give 11.
        const int y = (r.top() + r.bottom()) / 2;
        painter->drawLine(r.left() + 32, y, r.right(), y);
    }
    if (!item->icon.isNull()) {
        const int size = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap pixmap = item->icon.pixmap(size, enabled ? QIcon::Normal : QIcon::Disabled,
                                                 checked ? QIcon::On : QIcon::Off);
        // Centres the icon in its column: with left 0, c 24 and a pixmap 16 wide, x is 12 - 7 = 5,
        // and the icon covers 5 to 20.
        painter->drawPixmap((r.left() + c) / 2 - (pixmap.width() - 1) / 2,
                            (r.top() + r.bottom()) / 2 - (pixmap.height() - 1) / 2, pixmap);
    } else if (checked) {
        // Reached only without an icon; a checked item that has one shows the icon's On picture
        // instead of a mark. In right-to-left layouts visualRect mirrors the mark's place within
        // the item.
        QStyleOptionMenuItem mark(*item);
        mark.state = option->state & (State_Enabled | State_Selected);
        mark.rect = visualRect(option->direction, r,
                               corners(r.left() + 2, r.top() + 2, r.left() + 2 + c - 5, r.bottom() - 2));
        proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &mark, painter, widget);
    }
    if (!item->text.isEmpty()) {
        const int tabWidth = item->tabWidth;
        int flags = (option->direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter
            | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic;
        // Where the style hint says that shortcuts are not underlined, the ampersand is still
        // taken out of the text but no line is drawn.
        if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
            flags |= Qt::TextHideMnemonic;
        painter->setPen(enabled ? QColor(Qt::black) : QColor(141, 141, 141));
        QString label = item->text;
        // The text may carry its shortcut after a tab character: "Copy\tCtrl+C" is drawn as Ctrl+C
        // at the right and Copy at the left. Without a tab the whole text is the label.
        const int tab = label.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            painter->drawText(corners(r.right() - tabWidth, r.top(), r.right() - 15, r.bottom()),
                              (flags & ~Qt::AlignLeft) | Qt::AlignRight, label.mid(tab + 1));
            // Cut only after the shortcut has been drawn, since the part behind the tab is lost
            // here.
            label.truncate(tab);
        }
        QFont font = item->font;
        if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
            font.setWeight(75);
        // Set after the shortcut is painted, so the heavier weight of a default item applies to
        // its label alone.
        painter->setFont(font);
        painter->drawText(corners(c + 1 + 8, r.top(), r.right() - tabWidth, r.bottom()), flags, label);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOptionMenuItem arrow(*item);
        // Only the enabled flag is passed on, so the arrow does not react to selection by state;
        // its colour is changed below instead.
        arrow.state = option->state & State_Enabled;
        arrow.rect = visualRect(option->direction, r, corners(r.right() - 20, r.top(), r.right(), r.bottom()));
        if (selected)
            arrow.palette.setColor(QPalette::ButtonText, option->palette.color(QPalette::HighlightedText));
        proxy()->drawPrimitive(option->direction == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight,
                               &arrow, painter, widget);
    }
    painter->restore();
}

void OfficeStyle::drawRoundedSouthTabShape(const QStyleOption *option, QPainter *painter) const
{
    // Unselected tabs have no shape at all, only their label on the bar.
    if (!(option->state & State_Selected))
        return;
    const QRect r = option->rect;
    painter->save();
    painter->setBrush(paperColour);
    painter->setPen(tabBorderColour);
    // The clip hides the top edge and the upper part of the rounding, so the tab seems to hang
    // from the page above it. It reaches to r.right() + 1 because the outline's right edge falls
    // there.
    painter->setClipRect(corners(r.left(), r.top() + 2, r.right() + 1, r.bottom() - 1));
    painter->drawRoundedRect(QRectF(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() - 1), 3.0, 3.0,
                             Qt::AbsoluteSize);
    painter->restore();
}

// Draws a tab with a slanted left side. The first tab shows the whole slant from the bottom row; a
// later one starts with a vertical piece 10 pixels high and shows only the upper part. With left
// 0, top 0 and bottom 22, t is 3 and h is 19: the first tab's fill climbs from (3, 22) to (22, 4),
// a later one's from (0, 12) to (9, 4).
void OfficeStyle::drawPageTabShape(const QStyleOption *option, QPainter *painter) const
{
    const auto *tab = tabOption(option);
    const QRect r = option->rect;
    const bool first = isFirstTab(tab);
    const qreal x2 = r.right();
    const qreal y2 = r.bottom();
    const qreal t = r.top() + 3;
    const qreal h = y2 - t;
    const qreal a = first ? r.left() + 3 : r.left();

    QPolygonF fill, border, slant;
    if (first) {
        fill << QPointF(a, y2) << QPointF(a + h, t + 1);
        border << QPointF(a, y2) << QPointF(a + h - 2, t + 2) << QPointF(a + h + 3, t);
        slant << QPointF(a + 2, y2 - 1) << QPointF(a + h - 2, t + 3) << QPointF(a + h + 1, t + 2);
    } else {
        fill << QPointF(a, y2) << QPointF(a, y2 - 10) << QPointF(a + h - 10, t + 1);
        border << QPointF(a, y2 - 10) << QPointF(a + h - 12, t + 2) << QPointF(a + h - 7, t);
        slant << QPointF(a, y2 - 9) << QPointF(a + h - 12, t + 3) << QPointF(a + h - 9, t + 2);
    }
    // The right side is the same for both kinds. Fill and border must be completed here, after the
    // left points, because the points are joined in the order they were added.
    fill << QPointF(x2 - 1, t + 1) << QPointF(x2 - 1, y2);
    border << QPointF(x2 - 2, t) << QPointF(x2, t + 2) << QPointF(x2, y2);
    QPolygonF rightEdge;
    rightEdge << QPointF(x2 - 1, y2 - 1) << QPointF(x2 - 1, t + 2) << QPointF(x2 - 2, t + 1);

    painter->save();
    painter->setPen(Qt::NoPen);
    if (option->state & State_Selected) {
        // The area is filled without a pen and the outline added afterwards as an open line, so no
        // border runs along the bottom.
        painter->setBrush(Qt::white);
        painter->drawPolygon(fill, Qt::OddEvenFill);
        painter->setPen(selectedBorderColour);
        painter->drawPolyline(border);
        painter->setPen(Qt::white);
        // White along the bottom row joins the selected tab to the page below; a first tab starts
        // one pixel later to spare the foot of its border.
        painter->drawLine(QPointF(first ? a + 1 : a, y2), QPointF(x2 - 1, y2));
        painter->drawPolyline(rightEdge);
    } else {
        painter->setBrush(at(m_tabGradient, QPointF(0, r.top() + 1), QPointF(0, y2)));
        painter->drawPolygon(fill, Qt::OddEvenFill);
        painter->setPen(tabBorderColour);
        painter->drawPolyline(border);
        painter->setPen(QColor(236, 233, 216));
        painter->drawPolyline(rightEdge);
        painter->setPen(Qt::white);
        painter->drawPolyline(slant);
    }
    // The selected neighbour's slanted edge lies over this tab's corner.
    if (tab->selectedPosition == QStyleOptionTab::NextIsSelected) {
        // The next tab starts at x2 + 1, and its border begins 10 pixels above the bottom. This
        // triangle carries that slant on down into the present tab: for x2 = 99 and y2 = 22 the
        // line runs from (100, 12) to (90, 22), with white to its right.
        QPolygonF corner;
        corner << QPointF(x2 + 1, y2 - 10) << QPointF(x2 - 9, y2) << QPointF(x2, y2);
        painter->setPen(Qt::white);
        painter->setBrush(Qt::white);
        painter->drawPolygon(corner);
        painter->setPen(selectedBorderColour);
        painter->drawLine(QPointF(x2 + 1, y2 - 10), QPointF(x2 - 9, y2));
    }
    painter->restore();
}

void OfficeStyle::drawTabLabel(const QStyleOption *option, QPainter *painter, const QWidget *) const
{
    const auto *tab = tabOption(option);
    const QRect r = option->rect;
    painter->save();
    if (option->state & State_Selected) {
        QFont bold = painter->font();
        // On Qt 5's weight scale 75 is bold. The painter's restore below brings the old font back
        // for the next label.
        bold.setWeight(75);
        painter->setFont(bold);
    }
    // The first tab's slant takes more room at the left. Because the text is centred, moving the
    // left edge by 8 moves the text by about 4.
    const int d = isFirstTab(tab) ? 8 : 0;
    proxy()->drawItemText(painter, corners(r.left() + d, r.top() + 1, r.right(), r.bottom() + 1),
                          Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, option->palette,
                          option->state & State_Enabled, tab->text, QPalette::ButtonText);
    painter->restore();
}

void OfficeStyle::drawDockTitle(const QStyleOption *option, QPainter *painter) const
{
    const auto *dock = optionOf<QStyleOptionDockWidget>(option, 2, QStyleOption::SO_DockWidget);
    if (!dock)
        return;
    const QRect r = option->rect;
    painter->save();
    // The same x in both points makes the gradient run from top to bottom, over the title's full
    // height.
    painter->setBrush(at(m_dockTitleGradient, QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom())));
    painter->setPen(tabBorderColour);
    painter->drawRect(corners(r.left(), r.top(), r.right() - 1, r.bottom()));
    painter->setPen(Qt::white);
    painter->drawText(QRectF(corners(r.left() + 4, r.top() + 2, r.right(), r.bottom())), dock->title, QTextOption());
    painter->restore();
}

void OfficeStyle::drawToolBar(const QStyleOption *option, QPainter *painter) const
{
    const auto *bar = optionOf<QStyleOptionToolBar>(option, 1, QStyleOption::SO_ToolBar);
    if (!bar)
        return;
    const QRect r = option->rect;
    painter->save();
    switch (bar->toolBarArea) {
    case Qt::TopToolBarArea:
    case Qt::BottomToolBarArea:
        // The clip leaves a strip at the left and top unpainted, so the window's background shows
        // as a gap between neighbouring bars. The gradient runs across the bar: downwards for
        // horizontal bars, sideways for vertical ones.
        painter->setClipRect(corners(r.left() + 3, r.top() + 2, r.right(), r.bottom() - 1));
        painter->fillRect(r, at(m_toolBarGradient, QPointF(r.left(), r.top() + 1), QPointF(r.left(), r.bottom() + 1)));
        break;
    case Qt::LeftToolBarArea:
    case Qt::RightToolBarArea:
        painter->setClipRect(corners(r.left() + 2, r.top() + 3, r.right() - 2, r.bottom()));
        painter->fillRect(r, at(m_toolBarGradient, QPointF(r.left() + 1, r.top()), QPointF(r.right() + 1, r.top())));
        break;
    default:
        // A bar in none of the four areas is filled completely and gets a border line on its left
        // and right sides.
        painter->fillRect(r, at(m_toolBarGradient, QPointF(r.left(), r.top() + 1), QPointF(r.left(), r.bottom() + 1)));
        painter->setPen(tabBorderColour);
        painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        break;
    }
    painter->restore();
}

QRect OfficeStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    // The qualified call goes to Qt's common code directly, past the proxy and therefore past
    // fusion's own rectangle for the contents.
    if (element == SE_TabWidgetTabContents)
        return QCommonStyle::subElementRect(element, option, widget);
    return QProxyStyle::subElementRect(element, option, widget);
}

void OfficeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                     const QWidget *widget) const
{
    // The common drawing asks this style for the button's panel, so the hover
    // box is ours.
    if (control == CC_ToolButton) {
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int OfficeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Cases that break, such as a tab metric asked for without a tab option, get fusion's value.
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    // No overlap means that each tab starts right after the one before, which drawPageTabShape
    // counts on when it continues the next tab's slant.
    case PM_TabBarTabOverlap:
    case PM_TabBarBaseHeight:
    case PM_MenuHMargin:
    case PM_MenuBarPanelWidth:
    case PM_TabBarTabShiftVertical:
    case PM_DockWidgetTitleMargin:
        return 0;
    case PM_DockWidgetSeparatorExtent:
        return 4;
    case PM_DockWidgetHandleExtent:
        return 5;
    case PM_TabBarTabHSpace:
        return 10;
    case PM_MenuVMargin:
    case PM_MenuPanelWidth:
    case PM_MenuBarVMargin:
        return 1;
    case PM_MenuBarHMargin:
        return 5;
    case PM_ToolBarHandleExtent:
        return 7;
    case PM_TabBarTabVSpace:
        if (const QStyleOptionTab *tab = tabOption(option))
            return isTriangular(tab->shape) ? 6 : 11;
        break;
    case PM_TabBarBaseOverlap:
        // Each overlap goes with a base drawn for that shape under PE_FrameTabBarBase; other
        // shapes keep fusion's overlap.
        if (const QStyleOptionTab *tab = tabOption(option)) {
            if (tab->shape == QTabBar::TriangularNorth)
                return 1;
            if (tab->shape == QTabBar::RoundedSouth)
                return 3;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize OfficeStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget) const
{
    // Answered before fusion is asked, so the menu keeps the size of its contents less one pixel
    // of width.
    if (type == CT_Menu)
        return QSize(contentsSize.width() - 1, contentsSize.height());
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    switch (type) {
    case CT_MenuBarItem:
        return QSize(size.width() + 5, 19);
    case CT_MenuItem:
        // The heights are fixed whatever the font; the 15 extra pixels of width match the margin
        // that drawMenuItem leaves to the right of the shortcut.
        if (const auto *item = optionOf<QStyleOptionMenuItem>(option, 1, QStyleOption::SO_MenuItem))
            return QSize(size.width() + 15, item->menuItemType == QStyleOptionMenuItem::Separator ? 3 : 22);
        break;
    case CT_TabBarTab:
        // Page tabs need extra width for their slanted side: where fusion says 100, a tab at the
        // beginning gets 130 and the others 120.
        if (const QStyleOptionTab *tab = tabOption(option)) {
            if (tab->shape == QTabBar::TriangularNorth)
                size.rwidth() += tab->position == QStyleOptionTab::Beginning ? 30 : 20;
        }
        break;
    default:
        break;
    }
    return size;
}

int OfficeStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    // A tab text too long for its tab keeps its beginning and ends in an ellipsis.
    if (hint == SH_TabBar_ElideMode)
        return Qt::ElideRight;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
