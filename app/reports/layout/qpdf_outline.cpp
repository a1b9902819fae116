/*
 * Adds a flat outline to a PDF with qpdf: the document is opened, the outline objects are linked
 * into its catalog, and the whole is written out again. The two entry points share that middle
 * step and differ in where bytes come from and go to, memory or a file and a callback. Failures of
 * qpdf become PdfWriteError, while a bad page index stays std::invalid_argument.
 */
#include "app/reports/layout/qpdf_outline.h"

#include "app/reports/layout/pdf_write_error.h"

// Only the std::shared_ptr forms of the qpdf interface are used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace reports::layout::qpdf {

namespace {

// Adds the outline of the entries to the document.
void outlineInto(QPDF& document, const std::vector<Entry>& entries)
{
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    // Indirect, because the items and the catalog refer to this dictionary by reference; the items
    // are indirect for the same reason, as neighbours point at each other.
    QPDFObjectHandle outlines = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    for (const Entry& entry : entries) {
        // Tested before the cast is used as an index, so a negative page is refused as well.
        if (entry.pageIndex < 0 || std::size_t(entry.pageIndex) >= pages.size())
            throw std::invalid_argument("An outline entry points past the last page");
        QPDFPageObjectHelper page = pages[std::size_t(entry.pageIndex)];
        // PDF heights grow upwards from the bottom while entry.top counts downwards: on a page
        // whose upper edge is 842, a top of 100 becomes 742.
        const double pageTop = page.getMediaBox().getArrayAsRectangle().ury;
        QPDFObjectHandle item = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.title));
        item.replaceKey("/Parent", outlines);
        // The nulls for left and zoom leave the reader's present values alone.
        item.replaceKey("/Dest", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                     page.getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                                     QPDFObjectHandle::newNull(), QPDFObjectHandle::newReal(pageTop - entry.top, 2),
                                     QPDFObjectHandle::newNull()}));
        // Siblings form a doubly linked list. A handle shares its object, so setting /Next through
        // the vector changes the item in the document.
        if (!items.empty()) {
            item.replaceKey("/Prev", items.back());
            items.back().replaceKey("/Next", item);
        }
        items.push_back(item);
    }
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    // A positive count shows the outline open; with no nested items it equals the number of
    // entries.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
    document.getRoot().replaceKey("/Outlines", outlines);
}

} // namespace

std::string addOutline(const std::string& pdf, const std::vector<Entry>& entries)
{
    if (entries.empty())
        return pdf;
    try {
        QPDF document;
        // qpdf reads from this memory without copying it, so pdf must stay alive until the writing
        // is done.
        document.processMemoryFile("document.pdf", pdf.data(), pdf.size());
        outlineInto(document, entries);
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> output = writer.getBufferSharedPointer();
        // The bytes are copied out because the buffer goes when this function returns.
        return std::string(reinterpret_cast<const char*>(output->getBuffer()), output->getSize());
    } catch (const std::invalid_argument&) {
        // Caught first, since it is a std::exception too and would otherwise turn into
        // PdfWriteError below.
        throw;
    } catch (const std::exception& error) {
        throw PdfWriteError(std::string("The document outline could not be added: ") + error.what());
    }
}

void addOutlineWriting(const std::string& from, const std::function<void(const unsigned char*, std::size_t)>& write,
                       const std::vector<Entry>& entries, const std::function<void()>& checkpoint)
{
    try {
        QPDF document;
        document.processFile(from.c_str());
        outlineInto(document, entries);
        // The end of the chain, with no next pipeline. It is declared before the writer, which
        // holds a pointer to it.
        Pl_Function output("outlined PDF", nullptr, write);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&output);
        // The percentage is ignored: the reporter serves just as a regular moment to call
        // checkpoint, which may throw to end the writing.
        if (checkpoint)
            writer.registerProgressReporter(
                std::make_shared<QPDFWriter::FunctionProgressReporter>([&checkpoint](int) { checkpoint(); }));
        writer.write();
    } catch (const std::invalid_argument&) {
        throw;
    } catch (const std::exception& error) {
        throw PdfWriteError(std::string("The document outline could not be added: ") + error.what());
    }
}

} // namespace reports::layout::qpdf
