// The replacements of QPixmap's functions that PixmapThreadWatch counts. A function the
// program defines itself wins over the one of Qt's library for every call the program
// makes; each replacement finds Qt's function by its name and calls it. This file must
// not see QPixmap's declaration, which names the same functions as C++ members, so it
// is compiled on its own.
#include "PixmapThreadWatch.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<int> uses{0};

void noteUse()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        ++uses;
}

template <typename Function>
Function qtFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

int PixmapThreadWatch::offGuiThreadUses()
{
    return uses;
}

void PixmapThreadWatch::reset()
{
    uses = 0;
}

// QPixmap::QPixmap()
extern "C" void _ZN7QPixmapC1Ev(void* self)
{
    noteUse();
    static const auto qt = qtFunction<void (*)(void*)>("_ZN7QPixmapC1Ev");
    qt(self);
}

// QPixmap::QPixmap(const QPixmap&)
extern "C" void _ZN7QPixmapC1ERKS_(void* self, const void* other)
{
    noteUse();
    static const auto qt = qtFunction<void (*)(void*, const void*)>("_ZN7QPixmapC1ERKS_");
    qt(self, other);
}

// QPixmap& QPixmap::operator=(const QPixmap&)
extern "C" void* _ZN7QPixmapaSERKS_(void* self, const void* other)
{
    noteUse();
    static const auto qt = qtFunction<void* (*)(void*, const void*)>("_ZN7QPixmapaSERKS_");
    return qt(self, other);
}

// QPixmap::~QPixmap()
extern "C" void _ZN7QPixmapD1Ev(void* self)
{
    noteUse();
    static const auto qt = qtFunction<void (*)(void*)>("_ZN7QPixmapD1Ev");
    qt(self);
}
