// The designer's style: its metrics, sizes and hints over Fusion, its palette,
// and what it paints for menus, tool buttons, dock titles and page tabs.
#include "workbench/OfficeStyle.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QtTest>

// Checks OfficeStyle by asking it for metrics, sizes, hints and colours and by letting it paint
// into small images whose pixels are then read. No window is shown: tabOption and menuItem build
// the style options by hand, and paint supplies the image. Where the style only adds to Fusion or
// passes its value on, the expected value is taken from a separate Fusion instance, otherwise it
// is a fixed number. The metatype declarations let the two enums serve as columns of the
// data-driven tests.
Q_DECLARE_METATYPE(QStyle::PixelMetric)
Q_DECLARE_METATYPE(QTabBar::Shape)

namespace {

// An enabled, unselected tab of 100 by 24 pixels; tests add State_Selected themselves. The pixel
// positions in pageTabs rely on this size.
QStyleOptionTab tabOption(QTabBar::Shape shape, QStyleOptionTab::TabPosition position = QStyleOptionTab::Middle)
{
    QStyleOptionTab tab;
    tab.shape = shape;
    tab.position = position;
    tab.text = QStringLiteral("page.c");
    tab.rect = QRect(0, 0, 100, 24);
    tab.state = QStyle::State_Enabled;
    return tab;
}

// An enabled item of 200 by 22 pixels without icons, so an icon column in the image comes from the
// style alone. The tab width is the room set aside for shortcut texts.
QStyleOptionMenuItem menuItem(QStyleOptionMenuItem::MenuItemType type, const QString &text = QString())
{
    QStyleOptionMenuItem item;
    item.menuItemType = type;
    item.text = text;
    item.rect = QRect(0, 0, 200, 22);
    item.state = QStyle::State_Enabled;
    item.maxIconWidth = 0;
    item.tabWidth = 60;
    return item;
}

// The magenta fill marks pixels the style leaves alone, which pageTabs relies on. The format has
// no alpha channel, so pixels read back as opaque colours that can be compared exactly.
QImage paint(const std::function<void(QPainter &)> &draw, QSize size = QSize(200, 24))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

class TestOfficeStyle : public QObject
{
    Q_OBJECT

    OfficeStyle m_style;
    // Kept apart from the style under test, as the reference for values that are expected to equal
    // Fusion's or differ from them by a fixed amount.
    std::unique_ptr<QStyle> m_fusion{QStyleFactory::create("fusion")};

private slots:
    // The last hint stands for those the style does not change: it must come through from Fusion
    // as it is.
    void basedOnFusion()
    {
        QCOMPARE(m_style.baseStyle()->objectName().toLower(), QString("fusion"));
        QCOMPARE(m_style.styleHint(QStyle::SH_TabBar_ElideMode), int(Qt::ElideRight));
        QCOMPARE(m_style.styleHint(QStyle::SH_UnderlineShortcut), m_fusion->styleHint(QStyle::SH_UnderlineShortcut));
    }

    void pixelMetrics_data()
    {
        QTest::addColumn<QStyle::PixelMetric>("metric");
        QTest::addColumn<int>("value");
        QTest::newRow("button shift h") << QStyle::PM_ButtonShiftHorizontal << 0;
        QTest::newRow("button shift v") << QStyle::PM_ButtonShiftVertical << 0;
        QTest::newRow("dock separator") << QStyle::PM_DockWidgetSeparatorExtent << 4;
        QTest::newRow("dock handle") << QStyle::PM_DockWidgetHandleExtent << 5;
        QTest::newRow("tab overlap") << QStyle::PM_TabBarTabOverlap << 0;
        QTest::newRow("tab h space") << QStyle::PM_TabBarTabHSpace << 10;
        QTest::newRow("tab base height") << QStyle::PM_TabBarBaseHeight << 0;
        QTest::newRow("menu h margin") << QStyle::PM_MenuHMargin << 0;
        QTest::newRow("menu v margin") << QStyle::PM_MenuVMargin << 1;
        QTest::newRow("menu panel") << QStyle::PM_MenuPanelWidth << 1;
        QTest::newRow("menu bar v margin") << QStyle::PM_MenuBarVMargin << 1;
        QTest::newRow("menu bar panel") << QStyle::PM_MenuBarPanelWidth << 0;
        QTest::newRow("menu bar h margin") << QStyle::PM_MenuBarHMargin << 5;
        QTest::newRow("tab shift v") << QStyle::PM_TabBarTabShiftVertical << 0;
        QTest::newRow("tool bar handle") << QStyle::PM_ToolBarHandleExtent << 7;
        QTest::newRow("dock title margin") << QStyle::PM_DockWidgetTitleMargin << 0;
    }
    // Neither an option nor a widget is passed, so these values must not depend on either.
    void pixelMetrics()
    {
        QFETCH(QStyle::PixelMetric, metric);
        QFETCH(int, value);
        QCOMPARE(m_style.pixelMetric(metric), value);
    }

    void tabMetricsByShape_data()
    {
        QTest::addColumn<QTabBar::Shape>("shape");
        QTest::addColumn<int>("vSpace");
        // A value of -1 means that Fusion's own overlap is expected; it is not a pixel count.
        QTest::addColumn<int>("baseOverlap");
        QTest::newRow("triangular north") << QTabBar::TriangularNorth << 6 << 1;
        QTest::newRow("triangular west") << QTabBar::TriangularWest << 6 << -1;
        QTest::newRow("rounded south") << QTabBar::RoundedSouth << 11 << 3;
        QTest::newRow("rounded north") << QTabBar::RoundedNorth << 11 << -1;
    }
    void tabMetricsByShape()
    {
        QFETCH(QTabBar::Shape, shape);
        QFETCH(int, vSpace);
        QFETCH(int, baseOverlap);
        const QStyleOptionTab tab = tabOption(shape);
        QCOMPARE(m_style.pixelMetric(QStyle::PM_TabBarTabVSpace, &tab), vSpace);
        const int fusionOverlap = m_fusion->pixelMetric(QStyle::PM_TabBarBaseOverlap, &tab);
        QCOMPARE(m_style.pixelMetric(QStyle::PM_TabBarBaseOverlap, &tab), baseOverlap < 0 ? fusionOverlap : baseOverlap);
        // Without a tab option the base value holds.
        QCOMPARE(m_style.pixelMetric(QStyle::PM_TabBarTabVSpace), m_fusion->pixelMetric(QStyle::PM_TabBarTabVSpace));
    }

    void sizes_data()
    {
        // The kind chooses both the contents type and the option: 0 is a menu bar item, 1 a menu
        // item, 2 a separator, and 3 to 6 pick a tab. A height of -1 means Fusion's height is
        // kept.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("extraWidth");
        QTest::addColumn<int>("height");
        QTest::newRow("menu bar item") << 0 << 5 << 19;
        QTest::newRow("menu item") << 1 << 15 << 22;
        QTest::newRow("separator") << 2 << 15 << 3;
        QTest::newRow("first page tab") << 3 << 30 << -1;
        QTest::newRow("middle page tab") << 4 << 20 << -1;
        QTest::newRow("lone page tab") << 5 << 20 << -1;
        QTest::newRow("area tab") << 6 << 0 << -1;
    }
    void sizes()
    {
        QFETCH(int, kind);
        QFETCH(int, extraWidth);
        QFETCH(int, height);
        const QSize contents(40, 12);
        QStyleOptionMenuItem item = menuItem(kind == 2 ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal, "Open");
        const QStyleOptionTab tabs[] = {tabOption(QTabBar::TriangularNorth, QStyleOptionTab::Beginning),
                                        tabOption(QTabBar::TriangularNorth, QStyleOptionTab::Middle),
                                        tabOption(QTabBar::TriangularNorth, QStyleOptionTab::OnlyOneTab),
                                        tabOption(QTabBar::RoundedSouth, QStyleOptionTab::Beginning)};
        const QStyle::ContentsType type = kind == 0 ? QStyle::CT_MenuBarItem
            : kind <= 2                             ? QStyle::CT_MenuItem
                                                    : QStyle::CT_TabBarTab;
        // Tabs start at kind 3, so kind 6 takes tabs[3], the rounded south tab, which must get
        // exactly Fusion's size. A new tab row needs its entry at the matching place in the array.
        const QStyleOption *option = kind <= 2 ? static_cast<const QStyleOption *>(&item) : &tabs[kind - 3];
        const QSize base = m_fusion->sizeFromContents(type, option, contents, nullptr);
        const QSize size = m_style.sizeFromContents(type, option, contents, nullptr);
        // Widths are compared as an addition to Fusion's, since its result for the same contents
        // is not fixed here: the first page tab gets 30 pixels more, the middle one 20.
        QCOMPARE(size.width(), base.width() + extraWidth);
        QCOMPARE(size.height(), height < 0 ? base.height() : height);
    }

    void aMenuIsOnePixelNarrowerThanItsContents()
    {
        QCOMPARE(m_style.sizeFromContents(QStyle::CT_Menu, nullptr, QSize(120, 80), nullptr), QSize(119, 80));
    }

    void colours()
    {
        // The factor weighs the first colour and fractions are cut off: red is 0.75 * 250 + 0.25 *
        // 192 = 235.5, which gives 235. Rounding to the nearest value would fail here.
        QCOMPARE(OfficeStyle::mix(QColor(250, 249, 245), QColor(192, 192, 168), 0.75), QColor(235, 234, 225));
        QCOMPARE(OfficeStyle::mix(QColor(59, 128, 235), QColor(49, 106, 197), 0.5), QColor(54, 117, 216));
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(236, 233, 216));
        palette.setColor(QPalette::Base, Qt::white);
        // One part window colour to six parts base, in whole numbers: red is (236 + 1530) / 7 =
        // 252, green 251 and blue 249.
        QCOMPARE(OfficeStyle::menuBackground(palette), QColor((236 + 6 * 255) / 7, (233 + 6 * 255) / 7, (216 + 6 * 255) / 7));
    }

    void polishedPalette()
    {
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Window, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
        // Differs from the disabled text colour saved below, so copying the active text to the
        // disabled group, as happens with Window and Base, would be noticed.
        palette.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
        const QColor disabledText = palette.color(QPalette::Disabled, QPalette::Text);
        // Changes the palette in place, so the disabled text colour has to be read before this
        // call.
        m_style.polish(palette);
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), QColor(4, 5, 6));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor(122, 150, 223));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::HighlightedText), QColor(216, 228, 248));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), disabledText);
    }

    void polishedStatusBarTilesItsStrip()
    {
        QStatusBar bar;
        m_style.polish(&bar);
        QVERIFY(bar.autoFillBackground());
        // The background is a texture brush one pixel wide and 23 high. Qt repeats it across the
        // bar, so rows 0 and 22 are the top and bottom edge colours.
        const QImage strip = bar.palette().brush(QPalette::Window).texture().toImage();
        QCOMPARE(strip.size(), QSize(1, 23));
        QCOMPARE(QColor(strip.pixel(0, 0)), QColor("#959385"));
        QCOMPARE(QColor(strip.pixel(0, 22)), QColor("#dfdcca"));
    }

    void menuItems()
    {
        // The tab character separates the label from the shortcut, which is drawn at the right.
        QStyleOptionMenuItem plain = menuItem(QStyleOptionMenuItem::Normal, "Open\tCtrl+O");
        const QImage normal = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_MenuItem, &plain, &p); });
        // A 24-pixel gradient icon column, even without icons.
        QVERIFY(QColor(normal.pixel(0, 10)).red() >= 248);
        // The column is a gradient, so its two ends are checked against bounds; x = 30 below lies
        // past the column and must be the plain menu background.
        QVERIFY(QColor(normal.pixel(23, 10)).red() < 250);
        QCOMPARE(QColor(normal.pixel(30, 2)), OfficeStyle::menuBackground(plain.palette));
        // The shortcut ends 15 pixels before the right edge.
        bool ink = false;
        // In an item 200 pixels wide the shortcut ends at 185, so columns 186 to 199 must show
        // nothing but background in all 22 rows.
        for (int x = 186; x < 200; ++x)
            for (int y = 0; y < 22; ++y)
                ink = ink || QColor(normal.pixel(x, y)) != OfficeStyle::menuBackground(plain.palette);
        QVERIFY(!ink);

        QStyleOptionMenuItem selected = plain;
        selected.state |= QStyle::State_Selected;
        const QImage hover = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_MenuItem, &selected, &p); });
        // One pixel on the frame of the highlight and one in its fill; toolButtonPanelAndDockTitle
        // expects the same two colours.
        QCOMPARE(QColor(hover.pixel(1, 0)), QColor(49, 106, 197));
        QCOMPARE(QColor(hover.pixel(30, 3)), QColor(193, 210, 238));

        QStyleOptionMenuItem disabled = menuItem(QStyleOptionMenuItem::Normal, "MMMM");
        // Without State_Enabled the item counts as disabled.
        disabled.state = QStyle::State_None;
        const QImage grey = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_MenuItem, &disabled, &p); });
        QVERIFY(grey.convertToFormat(QImage::Format_RGB32).bits());
        bool greyText = false;
        // Smoothed glyph edges blend with the background, so one pixel of the exact grey is
        // enough. The search starts at x = 33, to the right of the icon column.
        for (int x = 33; x < 80; ++x)
            for (int y = 0; y < 22; ++y)
                greyText = greyText || QColor(grey.pixel(x, y)) == QColor(141, 141, 141);
        QVERIFY(greyText);

        QStyleOptionMenuItem separator = menuItem(QStyleOptionMenuItem::Separator);
        // Three pixels high, as sizes expects for a separator, with the line in the middle row.
        // The line is there at x = 40 but not yet at x = 31, so it does not run through the icon
        // column.
        separator.rect = QRect(0, 0, 200, 3);
        const QImage line = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_MenuItem, &separator, &p); });
        QCOMPARE(QColor(line.pixel(40, 1)), QColor(110, 110, 143));
        QVERIFY(QColor(line.pixel(31, 1)) != QColor(110, 110, 143));
    }

    void toolButtonPanelAndDockTitle()
    {
        // The option carries no state flags, and the panel is still painted with frame and fill.
        // Columns 0 and 19 are its outer edges.
        QStyleOption box;
        box.rect = QRect(0, 0, 20, 20);
        const QImage panel = paint([&](QPainter &p) { m_style.drawPrimitive(QStyle::PE_PanelButtonTool, &box, &p); });
        QCOMPARE(QColor(panel.pixel(0, 0)), QColor(49, 106, 197));
        QCOMPARE(QColor(panel.pixel(10, 10)), QColor(193, 210, 238));
        QCOMPARE(QColor(panel.pixel(19, 10)), QColor(49, 106, 197));

        QStyleOptionDockWidget title;
        title.rect = QRect(0, 0, 120, 20);
        // An empty title keeps text out of the middle of the bar, where pixel (60, 10) is read.
        title.title = QString();
        const QImage dock = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_DockWidgetTitle, &title, &p); });
        QCOMPARE(QColor(dock.pixel(0, 0)), QColor(172, 168, 153));
        QVERIFY(QColor(dock.pixel(60, 10)).blue() > 190);
    }

    void pageTabs()
    {
        QStyleOptionTab selected = tabOption(QTabBar::TriangularNorth, QStyleOptionTab::Beginning);
        selected.state |= QStyle::State_Selected;
        const QImage front = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_TabBarTabShape, &selected, &p); });
        QCOMPARE(QColor(front.pixel(80, 15)), QColor(Qt::white));
        // The slanted left edge leaves the top left corner unpainted.
        QCOMPARE(QColor(front.pixel(2, 4)), QColor(Qt::magenta));

        QStyleOptionTab behind = tabOption(QTabBar::TriangularNorth, QStyleOptionTab::Middle);
        const QImage back = paint([&](QPainter &p) { m_style.drawControl(QStyle::CE_TabBarTabShape, &behind, &p); });
        const QColor shade(back.pixel(60, 15));
        // Bounds in place of an exact colour: the tab must be light but not white, with less blue
        // than red, which sets it apart from the white selected tab.
        QVERIFY(shade != QColor(Qt::white) && shade.red() > 235 && shade.blue() < shade.red());
    }
};

// The macro creates the application before the test object, which matters because the styles are
// members of that object and are built with it.
QTEST_MAIN(TestOfficeStyle)
#include "tst_OfficeStyle.moc"
