#pragma once

#include <QString>

class QTextDocument;

// The characters of a document between two positions as the document holds
// them: the lines joined by the paragraph separator U+2029, nothing else
// converted (a no-break space stays one). A long stretch is copied out of the
// whole text at once, a short one through a text cursor.
QString documentText(const QTextDocument *document, int from, int to);
