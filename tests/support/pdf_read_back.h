#pragma once
// Reads a PDF back as a reader would, with poppler's pdftotext, pdfinfo and pdffonts, and its
// outline with qpdf: text, page count, page sizes, document information, fonts and bookmarks.
#include "support/pdf_outline.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class PdfReadBack {
public:
    explicit PdfReadBack(QByteArray bytes) : bytes_(std::move(bytes))
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size())
            ADD_FAILURE() << "could not write the PDF for reading back";
    }

    QString path() const { return dir_.filePath(QStringLiteral("read-back.pdf")); }

    // The text of the whole document, or of page (from 1) alone.
    QString text(int page = 0) const
    {
        QStringList arguments;
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return run(QStringLiteral("pdftotext"), arguments << path() << QStringLiteral("-"));
    }
    // The lines of the text as laid out on the pages (table rows stay on one line).
    QStringList layoutLines(int page = 0) const
    {
        QStringList arguments{QStringLiteral("-layout")};
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return run(QStringLiteral("pdftotext"), arguments << path() << QStringLiteral("-")).split(u'\n');
    }
    // The first laid-out line holding the text, with runs of blanks made one blank.
    QString lineWith(const QString& text) const
    {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (QString line : layoutLines()) {
            line = line.replace(blanks, QStringLiteral(" ")).trimmed();
            if (line.contains(text))
                return line;
        }
        return {};
    }
    // Every word with its box on the page, in points from the top left, in reading order.
    struct Word {
        QString text;
        QRectF box;
    };
    std::vector<Word> words(int page = 0) const
    {
        QStringList arguments{QStringLiteral("-bbox")};
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        const QString html = run(QStringLiteral("pdftotext"), arguments << path() << QStringLiteral("-"));
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        std::vector<Word> result;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            result.push_back(Word{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return result;
    }
    // The box of the first word with that text; an empty box when there is none.
    QRectF boxOf(const QString& text, int page = 0) const
    {
        for (const Word& w : words(page)) {
            if (w.text == text)
                return w.box;
        }
        return {};
    }
    QString info() const { return run(QStringLiteral("pdfinfo"), {path()}); }
    // A line of pdfinfo such as "Title", "Creator" or "Pages", trimmed.
    QString infoField(const QString& name) const
    {
        const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(name), QRegularExpression::MultilineOption);
        return line.match(info()).captured(1).trimmed();
    }
    int pageCount() const { return infoField(QStringLiteral("Pages")).toInt(); }
    // Each page's size in points.
    std::vector<QSizeF> pageSizes() const
    {
        const QString sizes = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                               QString::number(pageCount()), path()});
        std::vector<QSizeF> result;
        static const QRegularExpression line(QStringLiteral("Page\\s+\\d+ size:\\s*([\\d.]+) x ([\\d.]+) pts"));
        for (auto it = line.globalMatch(sizes); it.hasNext();) {
            const auto match = it.next();
            result.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
        }
        return result;
    }
    // The number of pictures drawn in the document (pdfimages' list, soft masks not counted).
    int imageCount() const
    {
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path()}).split(u'\n', Qt::SkipEmptyParts);
        int count = 0;
        for (const QString& line : lines.mid(2)) {
            if (line.split(u' ', Qt::SkipEmptyParts).value(2) == QLatin1String("image"))
                ++count;
        }
        return count;
    }
    // The horizontal resolution, in pixels per inch of the page, at which each picture is drawn
    // (pdfimages' list, soft masks not counted).
    std::vector<int> imagePixelsPerInch() const
    {
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path()}).split(u'\n', Qt::SkipEmptyParts);
        std::vector<int> resolutions;
        for (const QString& line : lines.mid(2)) {
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            if (columns.value(2) == QLatin1String("image"))
                resolutions.push_back(columns.value(12).toInt());
        }
        return resolutions;
    }
    // pdffonts' table rows: name, type, encoding, emb, sub, uni.
    QStringList fontLines() const
    {
        QStringList lines = run(QStringLiteral("pdffonts"), {path()}).split(u'\n', Qt::SkipEmptyParts);
        return lines.mid(2);
    }
    // The outline's top-level entries: title and page (from 1).
    std::vector<std::pair<QString, int>> outline() const { return pdfOutline(bytes_); }

private:
    // A tool's output for the arguments, each asked once: the document does not change, and
    // a test reading one page after another many times would otherwise start the tool anew for
    // each.
    QString run(const QString& program, const QStringList& arguments) const
    {
        const QString key = program + u'\n' + arguments.join(u'\n');
        const auto known = outputs_.constFind(key);
        if (known != outputs_.cend())
            return *known;
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        outputs_.insert(key, output);
        return output;
    }

    QByteArray bytes_;
    QTemporaryDir dir_;
    mutable QHash<QString, QString> outputs_;
};
