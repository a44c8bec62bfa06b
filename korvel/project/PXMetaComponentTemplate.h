#pragma once

#include "project/PXDomFile.h"
#include "project/PXLog.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A named piece of code that a component type brings: a copy of its code element
// that stays valid after the definition file is closed.
struct PXMetaComponentTemplate
{
    QString name;
    QDomElement element;
    QDomDocument document;

    bool load(const QDomElement &code)
    {
        name = code.attribute(QStringLiteral("name"));
        element = PXDomFile::deepCopy(code, document);
        if (name.isEmpty()) {
            PXLog::critical(QStringLiteral("Missing mandatory fields in template\n"));
            return false;
        }
        return true;
    }
};
