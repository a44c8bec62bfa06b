/*
 * Builds the lanes first, then fills them from the innermost outwards. Each append also hands the
 * new block to the scene, which owns it from then on.
 */
#include "editor/widgets/flow/SampleChart.h"

#include "editor/widgets/flow/ActionBlock.h"
#include "editor/widgets/flow/ConditionalBlock.h"
#include "editor/widgets/flow/FlowScene.h"
#include "editor/widgets/flow/FlowThread.h"
#include "editor/widgets/flow/FunctionBlock.h"

void buildSampleChart(FlowScene *scene)
{
    FlowThread *body = scene->newThread();
    FlowThread *left = scene->newThread();
    FlowThread *right = scene->newThread();
    FlowThread *innerLeft = scene->newThread();
    FlowThread *innerRight = scene->newThread();

    body->append(new ActionBlock(QStringLiteral("Action1();")));
    left->append(new ActionBlock(QStringLiteral("Action2();")));
    innerLeft->append(new ActionBlock(QStringLiteral("Action5();")));
    innerRight->append(new ActionBlock(QStringLiteral("Action6();")));
    right->append(new ConditionalBlock(innerLeft, innerRight));
    body->append(new ConditionalBlock(left, right));
    body->append(new ActionBlock(QStringLiteral("Action4();")));
    // Comes last, since placing the function sets the origins of the body and of the lanes nested
    // in it, and records the height of the finished body.
    scene->root()->append(new FunctionBlock(body));
}
