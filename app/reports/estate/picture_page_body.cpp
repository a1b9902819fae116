#include "app/reports/estate/picture_page_body.h"

#include "app/reports/estate/picture_preparation.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/text.h"

#include <QFile>

namespace reports::estate {

void PicturePageBody::paint(layout::Canvas& canvas, const QRectF& rect) const
{
    QFile file(path_);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    try {
        layout::Picture(bytes, rect.size(), layout::Picture::Fit::contain).paint(canvas, rect);
    } catch (const layout::PictureError&) {
        // Not recorded: a stored JPEG that is already upright is placed without decoding it first;
        // one that turns out to be damaged gets a sentence on its page instead of stopping the report.
        const layout::Text sentence(kPictureUnreadableMessage, layout::TextStyle{9});
        const double height = sentence.measure(canvas.context(), rect.width());
        sentence.paint(canvas, QRectF(rect.left(), rect.top(), rect.width(), height));
    }
}

void PicturePageBody::flow(layout::Flow& flow) const
{
    layout::Piece piece;
    piece.height = flow.pageBodyHeight();
    piece.paint = [this](layout::Canvas& canvas, const QRectF& rect) { paint(canvas, rect); };
    flow.add(std::move(piece));
}

} // namespace reports::estate
