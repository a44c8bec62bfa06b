// One member of the Save Project As copy family in a process of its own, as the
// sweep (bench/korvel-copy-family) and the tests that run a member as another
// user start it:
//   korvel_copy_family_member [options]
// It makes its own settings folder, prints "outcome<TAB><outcome line>" last and
// exits with 0 when the copy was right, 1 when it was wrong, 2 when the member
// could not be run.
#include "CopyFamilyMember.h"
#include "project/PXSettings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A settings and runtime folder of the process's own, whoever runs it.
std::string makeHome()
{
    const char *temporary = std::getenv("TMPDIR");
    std::string home = std::string(temporary && *temporary ? temporary : "/tmp") + "/korvel-copy-family-home.XXXXXX";
    if (!::mkdtemp(home.data()))
        return std::string();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LANG", "C.UTF-8", 0);
    return home;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string home = makeHome();
    QApplication application(argc, argv);
    CopyFamilyMember::Settings settings;
    QString error;
    if (!CopyFamilyMember::parseArguments(application.arguments().mid(1), &settings, &error)) {
        std::fprintf(stderr, "%s\nusage: %s [options]\n%s", qPrintable(error), argv[0],
                     qPrintable(CopyFamilyMember::argumentsHelp()));
        return 2;
    }
    const CopyFamilyMember::Outcome outcome = CopyFamilyMember::run(settings);
    std::printf("outcome\t%s\n", outcome.line().constData());
    std::fflush(stdout);
    // Nothing left for the settings to write when the process ends.
    PXSettings::instance()->sync();
    if (!home.empty())
        CopyFamilyMember::removeTree(QByteArray(home.c_str()));
    return outcome.right() ? 0 : outcome.verdict == QLatin1String("wrong") ? 1 : 2;
}
