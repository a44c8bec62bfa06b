#pragma once

#include "editor/FlowDocumentHost.h"

// The designer's side of its source documents: ShowError and TabSpacer from the
// settings store, questions and warnings through the program's prompt. A
// question is an operation of the project, and a changed file is read only
// while no such operation runs (PXProjectOperations).
class PXSourceDocumentHost : public FlowDocumentHost
{
public:
    static PXSourceDocumentHost *instance();

    bool showError() const override;
    int tabSpacer() const override;
    bool askYesNo(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void whenIdle(QObject *document, std::function<void()> reading) override;
};
