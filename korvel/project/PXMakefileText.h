#pragma once

#include <QString>

// Values that go into environment.mk or a Makefile recipe must not be able to
// change what make runs.
namespace PXMakefileText {

// True when the text holds none of $ # ; quotes and line breaks.
bool isSafe(const QString &text);

} // namespace PXMakefileText
