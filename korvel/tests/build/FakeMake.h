#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

// A stand-in for make, written into a folder of the test's own. It appends its
// arguments, each followed by "|", as one line to $FAKE_MAKE_LOG, prints
// "has <file>" for each of environment.mk and Makefile that it finds, a
// compiler-style line on each channel, and ends with $FAKE_MAKE_EXIT (0 when
// unset). Optional:
//   FAKE_MAKE_SPLIT  print an error line in two writes, a moment apart;
//   FAKE_MAKE_CHILD  start a child (sleep) of its own and write its id there;
//   FAKE_MAKE_STUBBORN  the child ignores the request to end;
//   FAKE_MAKE_HOLD   wait until that file exists before ending;
//   FAKE_MAKE_PRINT  print that file's lines, each in a write of its own, before
//                    ending; a line "PAUSE" is not printed but waits until the
//                    FAKE_MAKE_HOLD file exists.
inline QString writeFakeMake(const QString &folder)
{
    const QString path = folder + QStringLiteral("/make");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(R"(#!/bin/sh
log=${FAKE_MAKE_LOG:-/dev/null}
for argument in "$@"; do printf '%s|' "$argument" >> "$log"; done
printf '\n' >> "$log"
printf 'make: Entering directory %s\n' "$PWD"
for made in environment.mk Makefile; do if [ -e "$made" ]; then printf 'has %s\n' "$made"; fi; done
printf 'Source/main.c:3:5: error: x undeclared\n' >&2
printf 'Source/main.c:7: warning: y\n'
if [ -n "$FAKE_MAKE_SPLIT" ]; then
  printf 'Source/main.c:1'
  sleep 0.2
  printf '2:5: error: split\n'
fi
if [ -n "$FAKE_MAKE_PRINT" ]; then
  while IFS= read -r line; do
    if [ "$line" = PAUSE ]; then
      while [ ! -e "$FAKE_MAKE_HOLD" ]; do sleep 0.02; done
    else
      printf '%s\n' "$line"
    fi
  done < "$FAKE_MAKE_PRINT"
fi
if [ -n "$FAKE_MAKE_CHILD" ]; then
  # The child tells its id itself, once it ignores what it is to ignore.
  if [ -n "$FAKE_MAKE_STUBBORN" ]; then ignore="trap '' TERM;"; else ignore=; fi
  sh -c "$ignore"' echo $$ > "$0"; exec sleep 300' "$FAKE_MAKE_CHILD" &
fi
if [ -n "$FAKE_MAKE_HOLD" ]; then
  while [ ! -e "$FAKE_MAKE_HOLD" ]; do sleep 0.02; done
fi
exit ${FAKE_MAKE_EXIT:-0}
)");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The lines the fake make logged, one per call.
inline QStringList fakeMakeCalls(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// True while the process runs and has not been reaped as a zombie.
inline bool processIsAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    const int end = fields.lastIndexOf(')');
    return end >= 0 && fields.mid(end + 2, 1) != "Z";
}

// Reads the process id a fake make wrote, once it has written it.
inline qint64 waitForChildId(const QString &file)
{
    for (int i = 0; i < 500; ++i) {
        QFile id(file);
        if (id.open(QIODevice::ReadOnly)) {
            const qint64 pid = id.readAll().trimmed().toLongLong();
            if (pid > 0)
                return pid;
        }
        QThread::msleep(10);
    }
    return 0;
}
