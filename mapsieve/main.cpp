#include "core/MapsieveRun.h"
#include "writes/CheckedOutput.h"
#include "writes/FileSizeLimit.h"
#include "writes/TemporaryFiles.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>

namespace {

// The report is the run's result: one that did not reach standard output in full
// (a redirection onto a full disk) fails the run.
int withReportWritten(int exitCode, CheckedOutput& report)
{
    std::cout.flush();
    if (const int error = report.finish()) {
        std::cerr << "Unable to write the report to standard output: " << std::strerror(error)
                  << std::endl;
        return 1;
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    reportWritesPastFileSizeLimit();
    removeTemporaryFilesOnSignals();
    CheckedOutput report(STDOUT_FILENO);
    std::streambuf* const standardOutput = std::cout.rdbuf(&report);
    int exitCode = 1;
    try {
        exitCode = runMapsieve(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory" << std::endl;
    }
    exitCode = withReportWritten(exitCode, report);
    std::cout.rdbuf(standardOutput);   // the report's buffer goes with main; the stream stays
    return exitCode;
}
