/*
 * Runs korvelMain without the window callback that PropertyScreenshots.cpp passes; its result
 * becomes the exit status.
 */
#include "KorvelMain.h"

int main(int argc, char **argv)
{
    return korvelMain(argc, argv);
}
