#pragma once

#include <QString>

#include <functional>

// Model folders for the demo to start with, made from the shipped model inside a
// scratch folder: good ones, missing ones, and ones holding broken, odd or misnamed
// files. Each says what starting with it must give.
class ModelFolders {
public:
    enum class Kind {
        Shipped,         // the shipped folder itself
        WorkingFolder,   // no --model-dir: the model in the working folder
        Missing,         // a folder that is not there
        NotAFolder,      // a plain file named as the folder
        NoMaterialFile,  // the model file without its material file
        MaterialOutside, // "mtllib" names a broken file outside the folder
        BrokenModel,     // the model file mutated
        BrokenMaterials, // the material file mutated
        NotAFile,        // rolvan.obj is a pipe, a device or a folder
    };
    static constexpr int kindCount = int(Kind::NotAFile) + 1;

    enum class Outcome { Loads, Fails, Either };

    struct Folder {
        Kind kind = Kind::Shipped;
        QString path;       // null: no --model-dir argument
        Outcome outcome = Outcome::Loads;
        QString failure;    // the text it fails with, when that is known
        QString describe() const;
    };

    // draw(bound) gives a number in [0, bound).
    using Draw = std::function<int(int)>;

    // The working folder must hold a copy of the model before a WorkingFolder is made.
    ModelFolders(const QString &shippedFolder, const QString &scratchFolder, Draw draw);

    Folder make(Kind kind);
    // Changes the model files of a folder made here, or of the working folder, on disk:
    // mutates one of them, empties it or removes it. Returns what starting from the
    // folder must give now. The shipped folder is never changed.
    Folder changeOnDisk(const Folder &folder);
    // Copies the shipped model into the folder.
    void copyShippedInto(const QString &folder) const;

private:
    QString newFolder();
    QByteArray shipped(const char *file) const;
    QByteArray mutated(QByteArray content);
    QByteArray oddLine();
    static void write(const QString &path, const QByteArray &content);

    QString m_shippedFolder;
    QString m_scratchFolder;
    Draw m_draw;
    int m_made = 0;
};
