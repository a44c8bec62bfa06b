/*
 * Draws one named group from the shared tables: each mesh is looked up by name, coloured with its
 * material's diffuse colour and drawn from its run of indices.
 */
#include "model/renderobject.h"

#include <qopengl.h>

void RenderObject::drawGroup(const QString &name)
{
    const QSharedPointer<MeshGroup> group = groups.value(name);
    if (!group)
        return;
    for (const QString &meshName : group->meshNames) {
        const QSharedPointer<Mesh> mesh = meshes.value(meshName);
        const QSharedPointer<Material> material = mesh ? materials.value(mesh->materialName) : nullptr;
        // A mesh name without a mesh, or a mesh without its material, is skipped and the others
        // are still drawn.
        if (!material)
            continue;
        // Push and pop keep the group's transform from adding up over its meshes.
        glPushMatrix();
        glMultMatrixf(group->transform.constData());
        const QVector4D &diffuse = material->diffuse;
        const GLfloat colour[4] = {diffuse.x(), diffuse.y(), diffuse.z(), diffuse.w()};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_SHORT,
                       indices.constData() + mesh->firstIndex);
        glPopMatrix();
    }
}
