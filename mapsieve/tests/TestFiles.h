/*
 * Helpers that give a test its own scratch folder and write, read and probe files in binary mode;
 * a failed folder creation or write is reported to GoogleTest, while reading a missing file just
 * yields an empty string.
 */
#ifndef MAPSIEVE_TESTS_TESTFILES_H
#define MAPSIEVE_TESTS_TESTFILES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the test temp dir for one test.
inline std::string makeTempFolder()
{
    std::string pattern = testing::TempDir() + "mapsieve-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so afterwards pattern holds the real path.
    if (!mkdtemp(&pattern[0]))
        ADD_FAILURE() << "cannot create a temporary folder";
    return pattern;
}

inline void writeFile(const std::string& fileName, const std::string& contents)
{
    std::ofstream file(fileName, std::ios::binary);
    file << contents;
    ASSERT_TRUE(file.good()) << fileName;
}

inline std::string readFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& fileName)
{
    return std::ifstream(fileName).good();
}

#endif
