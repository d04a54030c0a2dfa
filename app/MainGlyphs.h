// The windows' artwork, drawn rather than loaded so the program needs no
// image files: the five 16 x 16 images of the declaration tree and the
// gutters (ImageList1; the gutters draw the first two at the size of their
// rows, in the colours of the editors' scheme), and the glyphs of the tool
// buttons of the main window and the merge window.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include <array>

#include "windowlogic/MainLogic.h"

using TImageList = std::array<QPixmap, kDiffImageCount>;

// Indexed by TDiffImage: a red bar (deleted, old), a blue cross (added,
// new), a red and blue square (changed), a folder (group), a grey question
// mark (the kind the tree never produces).
TImageList DiffImages();

// The changed-line marker of the gutters, a red bar (diDeleted) or a blue
// cross (diAdded), drawn in Colour to fill Rect.
void DrawMarker(QPainter& canvas, TDiffImage marker, const QRect& rect, const QColor& colour);

enum class TToolGlyph {
  Expand,
  Collapse,
  Diff,
  Report,
  Merge,
  Navigator,
  Split,
  EnableEdit,
  Reload,
  Save,
  PriorDifference,
  NextDifference,
  MarkUnchanged,
  MarkRemoved,
  MarkInserted,
  SaveNewVersion,
  SaveOldVersion,
  SaveMergedVersion,
  OpenWorkspace,
};


// A flat 23 x 22 tool button named Name, with its hint (also its accessible
// name) and glyph, added to the layout of Parent.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, TToolGlyph glyph);
