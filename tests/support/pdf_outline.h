#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// The top-level entries of a PDF's outline, read with qpdf: title and page (from 1; 0 when the
// entry points at no page of the document).
std::vector<std::pair<QString, int>> pdfOutline(const QByteArray& pdf);
