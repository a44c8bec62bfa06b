#pragma once

class FlowScene;

// Fills the scene with the chart the source page shows: a function whose body
// runs an action, a decision whose left branch runs an action and whose right
// branch is itself a decision between two actions, and a last action.
void buildSampleChart(FlowScene *scene);
