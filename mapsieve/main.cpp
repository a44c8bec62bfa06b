#include "MapsieveRun.h"

int main(int argc, char** argv)
{
    return runMapsieve(argc, argv);
}
