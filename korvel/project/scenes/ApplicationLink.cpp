/*
 * Sets up a one-headed arrow that the user cannot select.
 */
#include "project/scenes/ApplicationLink.h"

ApplicationLink::ApplicationLink()
{
    setBidirectional(false);
    setFlag(ItemIsSelectable, false);
}
