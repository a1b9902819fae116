#pragma once

// Plain C++ only: the qpdf side includes it too (see qpdf_outline.h).

#include <stdexcept>

namespace reports::layout {

// The PDF could not be written: the writer refused to start or finish, or the outline could not
// be added to the written bytes.
class PdfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace reports::layout
