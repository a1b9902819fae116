#pragma once

#include <QColor>

// The colours of every document; everything else is black.
namespace reports::pdf_colors {

inline const QColor red{198, 40, 40};          // the confidentiality line
inline const QColor darkGrey{85, 85, 85};      // secondary text
inline const QColor lightGrey{187, 187, 187};  // rules and table lines
inline const QColor paleGrey{232, 234, 237};   // table header rows

} // namespace reports::pdf_colors
