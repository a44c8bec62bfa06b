#pragma once

#include <QDomElement>
#include <QString>

// One file template of a language: the folder of the file, how its name is formed
// from an entity name, and the text written into a new file.
class PXLanguageTemplate
{
public:
    PXLanguageTemplate() = default;
    virtual ~PXLanguageTemplate() = default;

    bool loadMetamodel(const QDomElement &element);

    // The path of the file for the entity name, relative to the project folder.
    QString fileName(const QString &entityName) const;
    // Creates the file under directory; an existing file is left untouched and
    // false is returned, as for a path that would leave the directory and for a
    // file that cannot be written (which is reported, and not left half written).
    bool createFile(const QString &directory, const QString &entityName) const;
    // Whether the file and its folder for the entity name stay inside directory.
    bool staysInside(const QString &directory, const QString &entityName) const;

    QString location() const { return m_location; }
    QString name() const { return m_name; }
    QString extension() const { return m_extension; }
    QString prefix() const { return m_prefix; }
    QString text() const { return m_text; }

private:
    QString filledText(const QString &entityName) const;

    QString m_location;
    QString m_name;
    QString m_extension;
    QString m_prefix;
    QString m_text;
    QString m_separator;
    bool m_lowerCaseFileName = false;
};
