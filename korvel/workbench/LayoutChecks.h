#pragma once

#include <QByteArray>

class QHeaderView;

// The layouts that the window keeps in the settings store are checked before Qt
// restores them: QWidget::restoreGeometry and QHeaderView::restoreState believe
// the counts and sizes in their bytes, so that a damaged store could crash every
// start or take all memory. Each check reads the whole layout as Qt writes it and
// accepts only one that fits what it restores.

// A state of QHeaderView::saveState.
class HeaderStateCheck
{
public:
    // Whether the state fits the header: its orientation and its number of
    // sections, an order of the sections that is one, sizes that a widget can
    // have, resize modes and an alignment that exist, and nothing after it.
    static bool fits(const QByteArray &state, const QHeaderView *header);
};

// A geometry of QWidget::saveGeometry.
class GeometryCheck
{
public:
    // Whether the geometry is one of a known version, whole, with rectangles and
    // a screen width that a window can have and nothing after it.
    static bool fits(const QByteArray &geometry);
};
