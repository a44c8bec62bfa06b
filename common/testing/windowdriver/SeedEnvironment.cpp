/*
 * Adds sanitizer options to an environment in builds that define LEAK_SUPPRESSIONS, and leaves it
 * unchanged in others.
 */
#include "windowdriver/SeedEnvironment.h"

#include <QProcessEnvironment>

void addLeakSuppressions([[maybe_unused]] QProcessEnvironment &environment)
{
#ifdef LEAK_SUPPRESSIONS
    // LEAK_SUPPRESSIONS has to be a string literal, since it is joined to the options at compile
    // time.
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("fast_unwind_on_malloc=0:suppressions=" LEAK_SUPPRESSIONS));
#endif
}

void leaveDisplayLeaksUnchecked([[maybe_unused]] QProcessEnvironment &environment)
{
#ifdef LEAK_SUPPRESSIONS
    if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
#endif
}
