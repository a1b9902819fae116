#include "app/reports/layout/pdf_fonts.h"

#include "app/util/errors.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace reports::layout {

namespace {

std::shared_ptr<const PdfFonts>& cachedFonts()
{
    static std::shared_ptr<const PdfFonts> cached;
    return cached;
}

QString familyOf(const QByteArray& bytes, const char* face)
{
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw ArgumentError(std::string("The report font's ") + face + " face could not be loaded");
    return families.first();
}

} // namespace

PdfFonts::PdfFonts(QString regularFamily, QString boldFamily)
    : regularFamily_(std::move(regularFamily)), boldFamily_(std::move(boldFamily))
{
}

QCoro::Task<std::shared_ptr<const PdfFonts>> PdfFonts::load()
{
    // What is returned is a copy: QCoro's promise moves from any lvalue given to co_return, which
    // emptied the cache, so every report registered the faces again and the font database held a
    // copy of each for every report made; a document whose text met two copies embedded both.
    std::shared_ptr<const PdfFonts> cached = cachedFonts();
    if (cached)
        co_return cached;
    // Registering the faces parses them and has the font database look again: a tenth of a
    // second, on a worker, so that the first report of a session does not hold up the window.
    QFuture<std::shared_ptr<const PdfFonts>> loading =
        runOnWorker([] { return fromBytes(readWholeFile(regularAsset), readWholeFile(boldAsset)); });
    std::shared_ptr<const PdfFonts> fonts = co_await loading;
    // Two reports started together may both have loaded them; the first one kept serves both.
    if (!cachedFonts())
        cachedFonts() = std::move(fonts);
    cached = cachedFonts();
    co_return cached;
}

std::shared_ptr<const PdfFonts> PdfFonts::fromBytes(const QByteArray& regular, const QByteArray& bold)
{
    QString regularFamily = familyOf(regular, "regular");
    QString boldFamily = familyOf(bold, "bold");
    return std::shared_ptr<const PdfFonts>(new PdfFonts(std::move(regularFamily), std::move(boldFamily)));
}

QFont PdfFonts::font(const TextStyle& style) const
{
    QFont font(style.bold ? boldFamily_ : regularFamily_);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setKerning(true);
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

} // namespace reports::layout
