#pragma once

#include "editor/widgets/flow/ActionBlock.h"
#include "editor/widgets/flow/ConditionalBlock.h"
#include "editor/widgets/flow/FlowLink.h"
#include "editor/widgets/flow/FlowScene.h"
#include "editor/widgets/flow/FlowThread.h"
#include "editor/widgets/flow/FunctionBlock.h"
#include "editor/widgets/flow/SampleChart.h"

#include <QStringList>
#include <QtTest>

// The lanes of the sample chart by the names they are drawn with: the body,
// the outer condition's branches and the inner condition's branches.
struct SampleLanes
{
    FunctionBlock *function;
    FlowThread *body;
    ConditionalBlock *outer;
    FlowThread *left;
    FlowThread *right;
    ConditionalBlock *inner;
    FlowThread *innerLeft;
    FlowThread *innerRight;

    explicit SampleLanes(FlowScene *scene)
        : function(static_cast<FunctionBlock *>(scene->root()->at(0)))
        , body(function->body())
        , outer(static_cast<ConditionalBlock *>(body->at(1)))
        , left(outer->left())
        , right(outer->right())
        , inner(static_cast<ConditionalBlock *>(right->at(0)))
        , innerLeft(inner->left())
        , innerRight(inner->right())
    {
    }

    FlowThread *lane(const QString &name) const
    {
        const QHash<QString, FlowThread *> lanes{{"body", body},           {"left", left},
                                                  {"right", right},         {"innerLeft", innerLeft},
                                                  {"innerRight", innerRight}};
        return lanes.value(name);
    }
};

// The height of an action block of one line of text.
inline int actionHeight()
{
    return ActionBlock(QStringLiteral("Action1();")).height();
}

// A lane's blocks in order, a condition as "[left | right]", e.g.
// "Action1(); [Action2(); | Action3();] Action4();".
inline QString describe(const LayoutThread *lane)
{
    QStringList parts;
    for (int i = 0; i < lane->count(); ++i) {
        Block *block = lane->at(i);
        if (auto *action = dynamic_cast<ActionBlock *>(block))
            parts << action->actionText();
        else if (auto *condition = dynamic_cast<ConditionalBlock *>(block))
            parts << QStringLiteral("[%1 | %2]").arg(describe(condition->left()), describe(condition->right()));
        else if (auto *function = dynamic_cast<FunctionBlock *>(block))
            parts << QStringLiteral("{%1}").arg(describe(function->body()));
    }
    return parts.join(QLatin1Char(' '));
}

// Every block of the lane hangs at the tip of its own arrow, in the lane's
// column, and the tail starts where the last block ends; every block knows the
// lane. Checks the lanes inside the blocks as well.
inline void verifyInStep(FlowThread *lane)
{
    const double x = lane->origin().x();
    double top = lane->origin().y();
    for (int i = 0; i < lane->count(); ++i) {
        Block *block = lane->at(i);
        FlowLink *link = lane->linkAt(i);
        QCOMPARE(block->thread(), static_cast<LayoutThread *>(lane));
        QCOMPARE(link->thread(), static_cast<LayoutThread *>(lane));
        QVERIFY(link->isVisible());
        QCOMPARE(link->pos(), QPointF(x, top));
        QCOMPARE(block->pos(), QPointF(x, top + link->linkLength()));
        top = block->pos().y() + block->height();
        for (LayoutThread *inner : block->lanes())
            verifyInStep(static_cast<FlowThread *>(inner));
    }
    QCOMPARE(lane->tail()->pos(), QPointF(x, top));
    QCOMPARE(lane->tail()->thread(), static_cast<LayoutThread *>(lane));
}

// The number of arrows in the scene.
inline int linkCount(const QGraphicsScene &scene)
{
    int count = 0;
    for (QGraphicsItem *item : scene.items())
        count += item->type() == FlowLink::Type;
    return count;
}
