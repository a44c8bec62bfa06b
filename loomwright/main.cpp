/*
 * Sets up file-size-limit reporting and temporary-file removal on signals before running the
 * command line with the flavour fixed at build time.
 */
#include "model/CommandLine.h"
#include "model/Flavour.h"
#include "writes/FileSizeLimit.h"
#include "writes/TemporaryFiles.h"

#ifndef LOOMWRIGHT_FLAVOUR
#error "LOOMWRIGHT_FLAVOUR names the build's flavour (posix32 or macosx)"
#endif

int main(int argc, char** argv)
{
    reportWritesPastFileSizeLimit();
    removeTemporaryFilesOnSignals();
    return runLoomwright(Flavour::LOOMWRIGHT_FLAVOUR(), argc, argv);
}
