// Writes pictures of the topology diagram: the bundled sample project, and a
// generated project of 200 nodes in a grid at the page's farthest zoom.
//   build/bin/korvel_topology_screenshots <output folder>
#include "DiagramPicture.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"
#include "TopologyBuilder.h"
#include "diagram/TopologyDiagram.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

// Loads a copy of the sample project and a project generated here, both below one temporary
// folder, and writes a picture of each one's scene to the output folder. The generated nodes are
// linked as a grid and then placed on a grid of the same width. A wrong argument count returns 2;
// a failed copy, load or write returns 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: korvel_topology_screenshots <output folder>\n");
        return 2;
    }
    const QString out = app.arguments().at(1);
    QDir().mkpath(out);
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    // Declared before both projects, so their files outlast them.
    QTemporaryDir work;
    const QString sampleFolder = work.filePath(QStringLiteral("sample"));
    PXProject sample;
    if (!DiagramPicture::copySample(sampleFolder) || !sample.load(sampleFolder + QStringLiteral("/sample.tnx")))
        return 1;
    // Laid out by the sample's position file.
    TopologyScene *sampleScene = sample.system()->topologyScene();
    // Selected before the picture is written, so the scene is drawn with a selection in it.
    sample.system()->node(QStringLiteral("Gateway"))->diagramItem()->setSelected(true);

    const QString generatedFolder = work.filePath(QStringLiteral("generated"));
    SyntheticSystem::Shape shape;
    shape.nodes = 200;
    // Links each node to its right and lower neighbours in rows of 20. Node 19 ends its row and
    // gets no link to 20; nodes from 180 on have no row below. That makes 190 + 180 = 370 links.
    for (int node = 0; node < shape.nodes; ++node) {
        if (node % 20 != 19)
            shape.links.emplace_back(node, node + 1);
        if (node + 20 < shape.nodes)
            shape.links.emplace_back(node, node + 20);
    }
    shape.rtosDir = SAMPLE_RTOS_DIR;
    PXProject generated;
    if (!ProjectFiles::write(generatedFolder, shape)
        || !generated.load(generatedFolder + QStringLiteral("/bench.tnx")))
        return 1;
    TopologyScene *generatedScene = generated.system()->topologyScene();
    // The 20 columns must equal the row length used for the links, or the links no longer join
    // neighbours.
    TopologyBuilder::placeOnGrid(generatedScene, 20, 115, 100);

    const auto writePicture = [&out](TopologyScene *scene, const QSize &size, int zoom, const char *name) {
        return DiagramPicture::write(scene, QStringLiteral("Topology"), TopologyDiagram::viewRenderHints, size, zoom,
                                     out + QLatin1Char('/') + QLatin1String(name));
    };
    // The second picture is tried only when the first was written.
    const bool written = writePicture(sampleScene, QSize(900, 560), 25, "korvel-topology-sample.png")
        && writePicture(generatedScene, QSize(1600, 900), 50, "korvel-topology-200-nodes.png");
    return written ? 0 : 1;
}
