#pragma once

#include "project/scenes/DiagramLink.h"

// The item of one interaction call of the application diagram: an arrow with one
// head, from the entity that hands something over to the one that receives it,
// labelled with the interaction's name. Interaction links follow the code of the
// bodies: they are neither selected nor picked.
class ApplicationLink : public DiagramLink
{
public:
    ApplicationLink();
};
