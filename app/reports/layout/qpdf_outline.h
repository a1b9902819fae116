#pragma once

// The qpdf side of the document outline, in plain C++ types only: the qpdf headers build as
// C++17 under clang 14, which cannot read them as C++20.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace reports::layout::qpdf {

struct Entry {
    std::string title; // UTF-8
    int pageIndex = 0; // from 0
    double top = 0;    // points from the top of the page
};

// The PDF with an outline of the entries in order; throws PdfWriteError for bytes that are no PDF
// and std::invalid_argument for an entry past the last page.
std::string addOutline(const std::string& pdf, const std::vector<Entry>& entries);
// The same from the file at from, the new PDF's bytes handed to write as they are made, the PDF
// read as it is written rather than held whole; checkpoint is called every few pages' worth of
// writing. Either may throw to stop it: what is no std::exception passes through unchanged.
void addOutlineWriting(const std::string& from, const std::function<void(const unsigned char*, std::size_t)>& write,
                       const std::vector<Entry>& entries, const std::function<void()>& checkpoint);

} // namespace reports::layout::qpdf
