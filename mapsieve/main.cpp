#include "core/MapsieveRun.h"
#include "writes/FileSizeLimit.h"

#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    reportWritesPastFileSizeLimit();
    try {
        return runMapsieve(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory" << std::endl;
        return 1;
    }
}
