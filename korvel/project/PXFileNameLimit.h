#pragma once

#include <QList>
#include <QString>

#include <functional>

class KDNodeGroup;
class PXMetaEntity;
class PXNode;

// A file system keeps at most 255 bytes of the name of a file or folder. The
// build (the generator and the installation's stylesheets) and the designer
// make files and folders whose names hold the names of the design: a name that
// would make one of them longer is refused, and the refusal says why.
namespace PXFileNameLimit {

constexpr int maximumBytes = 255;

// A file or folder name made from a name.
using FileName = std::function<QString(const QString &name)>;

// The names made from the name of a node, as the build names a member of a node
// group (<group>_ngs_<node>): its output folder, its definition tmp<node>.xml,
// the data header L1_<node>_data.h (L1_<node>_core0_data.h on an xmos node) and
// the object L1_<node>_node.o; the trash's <node>.c; and for a node outside
// node groups the designer's source <node>.<extension> of its platform's
// template, with the temporary file that writes it.
QList<FileName> nodeFileNames(const PXNode *node);
// The names made from the name of a node group: its own (output folder,
// definition, source and its temporary file) and those of its members, whose
// build names begin with it.
QList<FileName> nodeGroupFileNames(const KDNodeGroup *group);
// The source files that the templates of an entity type make from an entity's
// name, each also with the temporary file that writes it.
QList<FileName> entityFileNames(const PXMetaEntity *type);
// The files of a project: <name>.tnx, the system description
// <name>.system, its two diagram layouts, and the temporary files that write them.
QList<FileName> projectFileNames();
// A source file made under the name given, with the temporary file that writes
// it when the source editor saves it.
QList<FileName> sourceFileNames();

// Why the name cannot be used, naming it the kind given ("node", "node
// group"...): the longest name made from it would have more than maximumBytes
// bytes (in UTF-8). Empty when every one fits.
QString refusal(const QString &kind, const QString &name, const QList<FileName> &fileNames);

} // namespace PXFileNameLimit
