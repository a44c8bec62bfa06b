#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QProxyStyle>

// The designer's look over Qt's Fusion style: warm grey-beige tool bars and
// window with soft gradients, blue dock titles, menus with a gradient icon
// column, document-style page tabs with a slanted left edge and flat blue hover
// boxes. What it does not draw itself goes to Fusion unchanged.
//
// It may be built before the application object: it makes no pixmap until it
// paints or polishes.
class OfficeStyle : public QProxyStyle
{
    Q_OBJECT
public:
    OfficeStyle();
    ~OfficeStyle() override;

    void polish(QWidget *widget) override;
    void polish(QPalette &palette) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Per channel f × first + (1 − f) × second, truncated and capped at 255.
    static QColor mix(const QColor &first, const QColor &second, double factor);
    // Per channel (Window + 6 × Base) / 7 of the widget's palette.
    static QColor menuBackground(const QPalette &palette);

private:
    void drawMenuFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawMenuBarItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawPageTabShape(const QStyleOption *option, QPainter *painter) const;
    void drawRoundedSouthTabShape(const QStyleOption *option, QPainter *painter) const;
    void drawTabLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawDockTitle(const QStyleOption *option, QPainter *painter) const;
    void drawToolBar(const QStyleOption *option, QPainter *painter) const;
    // The gradient between the two points, a copy for one use.
    static QLinearGradient at(const QLinearGradient &gradient, QPointF start, QPointF finalStop);

    QLinearGradient m_toolBarGradient;
    QLinearGradient m_menuIconGradient;
    QLinearGradient m_menuBarItemGradient;
    QLinearGradient m_windowGradient;
    QLinearGradient m_tabGradient;
    QLinearGradient m_dockTitleGradient;
};
