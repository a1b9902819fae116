#pragma once

#include "app/reports/layout/text_style.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFont>
#include <QString>

#include <memory>

namespace reports::layout {

// The two faces of every document: the report font's regular and bold faces, embedded as
// subsets with their Unicode maps so that the text can be read back out of the PDF.
class PdfFonts {
public:
    static inline const QString regularAsset = QStringLiteral(":/assets/fonts/OxSans-Regular.ttf");
    static inline const QString boldAsset = QStringLiteral(":/assets/fonts/OxSans-Bold.ttf");

    // The faces of the process, read from the assets and registered on a worker at the first call and
    // kept. A missing or unreadable asset throws FileSystemError and caches nothing.
    static QCoro::Task<std::shared_ptr<const PdfFonts>> load();
    // The faces from the two font files' bytes (regular first). Throws ArgumentError for
    // bytes that are no font.
    static std::shared_ptr<const PdfFonts> fromBytes(const QByteArray& regular, const QByteArray& bold);

    // The face of the style at its size (points equal pixels on a 72 dpi page), with its letter
    // spacing, no hinting and no fallback to other fonts.
    QFont font(const TextStyle& style) const;

private:
    PdfFonts(QString regularFamily, QString boldFamily);

    QString regularFamily_;
    QString boldFamily_;
};

} // namespace reports::layout
