/*
 * Wraps a ready body in one landscape section and returns it as a document, with a single header
 * block for all its pages and the caller's footer and body moved in.
 */
#include "app/reports/landscape_report.h"

#include "app/reports/pdf_page_header.h"
#include "app/reports/pdf_text.h"

namespace reports {

using namespace layout;

std::shared_ptr<const Document> landscapeReport(const QString& documentTitle, const QString& pageTitle,
                                                const QDateTime& generated, PageFurniture footer, BlockList body)
{
    Section pages;
    pages.pageSize = QPageSize(QPageSize::Letter);
    pages.orientation = QPageLayout::Landscape;
    pages.margins = QMarginsF(32, 28, 32, 28);
    const BlockPtr header = pdfPageHeader(pageTitle, generated);
    // The lambda keeps a shared pointer, so the header lives as long as the section.
    pages.header = [header](const PageNumber&) { return header; };
    pages.footer = std::move(footer);
    pages.body = std::move(body);
    auto document = std::make_shared<Document>();
    document->title = documentTitle;
    document->creator = pdfAppLabel();
    document->sections.push_back(std::move(pages));
    return document;
}

} // namespace reports
