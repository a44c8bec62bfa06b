#ifndef MAPSIEVE_SETTINGS_H
#define MAPSIEVE_SETTINGS_H

#include <string>

// The run's parameters, taken from the command line. One instance per process.
class Settings
{
public:
    // Bounds of the section sizes that the alignment search can work with.
    static constexpr unsigned long long lowestMinSectionSize = 1;
    static constexpr unsigned long long highestMinSectionSize = 0xFFFFFFFFull;
    static constexpr unsigned long long highestMaxSectionSize = 0x80000000ull;

    static Settings* instance();

    void setMapFileName(std::string fileName);
    std::string getMapFileName() const;
    void setOutputFileName(std::string fileName);
    std::string getOutputFileName() const;

    // Both setters echo the new value on standard output.
    void setMinSectionSize(unsigned long long size);
    void setMaxSectionSize(unsigned long long size);
    // Accepts 1 or 2; anything else is reported and leaves the version unchanged.
    bool setVersion(unsigned long long version);

    unsigned long long getMinSectionSize() const;
    unsigned long long getMaxSectionSize() const;
    unsigned long long getVersion() const;

private:
    Settings() = default;

    static Settings* self;

    std::string mapFileName;
    std::string outputFileName;
    unsigned long long minSectionSize = 32;
    unsigned long long maxSectionSize = highestMaxSectionSize;
    unsigned long long version = 1;
};

#endif
