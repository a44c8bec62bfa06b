/*
 * Keeps the run's parameters in one object, created at the first request and kept until the
 * process ends. The size setters store what they are given, so keeping to the bounds declared in
 * the class is up to the caller; only the version is checked here.
 */
#include "core/Settings.h"

#include <iostream>

Settings* Settings::self = nullptr;

Settings* Settings::instance()
{
    // Creation takes no lock, so the first call must not run in two threads at once.
    if (!self)
        self = new Settings;
    return self;
}

void Settings::setMapFileName(std::string fileName)
{
    mapFileName = std::move(fileName);
}

std::string Settings::getMapFileName() const
{
    return mapFileName;
}

// While this name is empty, the run prints its report and writes no instruction file.
void Settings::setOutputFileName(std::string fileName)
{
    outputFileName = std::move(fileName);
}

std::string Settings::getOutputFileName() const
{
    return outputFileName;
}

void Settings::setMinSectionSize(unsigned long long size)
{
    std::cout << "Setting min section Size to " << size << "\n";
    minSectionSize = size;
}

void Settings::setMaxSectionSize(unsigned long long size)
{
    std::cout << "Setting max section Size to " << size << "\n";
    maxSectionSize = size;
}

bool Settings::setVersion(unsigned long long newVersion)
{
    if (newVersion != 1 && newVersion != 2) {
        std::cout << "Invalid version " << newVersion << "passed. Valid values are 1 or 2\n";
        return false;
    }
    std::cout << "Setting version to " << newVersion << "\n";
    version = newVersion;
    return true;
}

unsigned long long Settings::getMinSectionSize() const
{
    return minSectionSize;
}

unsigned long long Settings::getMaxSectionSize() const
{
    return maxSectionSize;
}

unsigned long long Settings::getVersion() const
{
    return version;
}
