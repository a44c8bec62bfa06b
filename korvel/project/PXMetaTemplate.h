#pragma once

#include <QString>

// A source-file template of the meta-model, offered by the new-file wizard.
struct PXMetaTemplate
{
    QString name;
    QString type;
    QString extension;
    QString text;
    QString language;
};
