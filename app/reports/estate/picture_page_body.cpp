#include "app/reports/estate/picture_page_body.h"

#include "app/reports/layout/picture.h"

#include <QFile>

namespace reports::estate {

void PicturePageBody::paint(layout::Canvas& canvas, const QRectF& rect) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        throw layout::PictureError("A picture of the document could not be read");
    layout::Picture(file.readAll(), rect.size(), layout::Picture::Fit::contain).paint(canvas, rect);
}

void PicturePageBody::flow(layout::Flow& flow) const
{
    layout::Piece piece;
    piece.height = flow.pageBodyHeight();
    piece.paint = [this](layout::Canvas& canvas, const QRectF& rect) { paint(canvas, rect); };
    flow.add(std::move(piece));
}

} // namespace reports::estate
