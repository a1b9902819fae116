#pragma once

// The layout layer of every PDF. A document is a list of sections (page size, margins, a header
// and footer made per page from its number and the page count, and a body of blocks); sections
// may come in parts made only when the writer reaches them. writePdfFile measures and paginates
// the whole document, holding no more than the page being made, then lays it out again and paints
// each page with QPdfWriter at 72 dpi (one unit is one point) as it is made, so every page knows
// "Page X of Y" across all sections while a document of thousands of pages never lies in memory
// whole. Level-1 headings become outline entries, added after writing with qpdf.
//
// Blocks (all immutable, made with the shorthands):
//   text / spans     a paragraph of one or more styled runs; wraps, keeps line breaks, aligns,
//                    caps its lines (TextOptions::maxLines); alone in a flow it splits by line
//   heading          space above and below, stays with what follows, optionally an outline entry
//   space, rule      fixed vertical space (dropped at a page top) and a horizontal line
//   column           blocks one under the other, splitting between them
//   keepTogether     a column that moves whole to the next page unless taller than a page
//   box              padding, fill and border around one block; never splits
//   row              blocks side by side with fixed, flex or content widths, aligned top, centre
//                    or bottom; flexibleSpace() pushes neighbours apart
//   picture          PNG or JPEG bytes, or a picture loaded while painted, contained in or
//                    cover-cropped to a box
//   table            fixed, flex and content-sized columns, a header row repeated on every page,
//                    lines, header fill, vertical alignment of cells; breaks only between rows;
//                    without a header row it is a grid; its rows may be made a slice at a time
// Text of simple scripts is set from the font's glyphs directly and drawn per page as a few
// glyph runs; other scripts go through QTextLayout.
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
