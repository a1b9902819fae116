#pragma once

#include "app/reports/layout/block.h"

#include <QString>

namespace reports::estate {

// A picture file that fills the body of its page, scaled to fit and centred. The file is read
// only while the page is painted, so a document of many pictures holds one at a time.
class PicturePageBody : public layout::Block {
public:
    explicit PicturePageBody(QString path) : path_(std::move(path)) {}

    double measure(layout::LayoutContext&, double) const override { return 0; }
    void paint(layout::Canvas& canvas, const QRectF& rect) const override;
    void flow(layout::Flow& flow) const override;

private:
    QString path_;
};

} // namespace reports::estate
