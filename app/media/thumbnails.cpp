/*
 * Decodes pictures into square thumbnails on a worker and keeps the results in a cache with a size
 * limit. find() answers from the cache or starts a decode, whose result comes back through the
 * object's event loop, is stored and is then announced by ready(). The cache, the pending set and
 * the generation have no lock, so find() and clear() belong on the thread this object lives in.
 */
#include "app/media/thumbnails.h"

#include "app/util/run_on_worker.h"

#include <QImageReader>

namespace media {

QImage coverSquare(const QString& file, int edge)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // When the header gives no size, the picture is decoded whole and the scaling after the read
    // does all the work.
    if (full.isValid() && !full.isEmpty()) {
        QSize scaled = full.scaled(edge, edge, Qt::KeepAspectRatioByExpanding);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.scaled(edge, edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the middle out: a 133 x 100 image with edge 100 loses 16 columns on the left and 17 on
    // the right.
    return image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
}

Thumbnails& Thumbnails::shared()
{
    static Thumbnails* thumbnails = new Thumbnails;
    return *thumbnails;
}

QString Thumbnails::keyOf(const QString& file, int edge)
{
    return file + u'|' + QString::number(edge);
}

void Thumbnails::keep(const QString& key, const QImage& image)
{
    // The cache owns the new image. Each entry costs 1, so past 256 the least recently used ones
    // are deleted, and find() therefore hands out copies, not pointers.
    cache_.insert(key, new QImage(image));
}

Thumbnails::Lookup Thumbnails::find(const QString& file, int edge)
{
    const QString key = keyOf(file, edge);
    if (const QImage* kept = cache_.object(key))
        return kept->isNull() ? Lookup{State::unreadable, {}} : Lookup{State::ready, *kept};
    if (!pending_.contains(key)) {
        pending_.insert(key);
        const quint64 generation = generation_;
        // Announced on a later turn also when the decode is done before the continuation is
        // attached, which then runs at once: the caller is told pending and listens from now on.
        runOnWorker([file, edge] { return coverSquare(file, edge); })
            .then(this, [this, key, file, edge, generation](const QImage& image) {
                QMetaObject::invokeMethod(
                    this,
                    [this, key, file, edge, generation, image] {
                        // A result from before clear() must also leave pending_ alone, since the
                        // same key may already be waiting for a newer decode.
                        if (generation != generation_)
                            return;
                        // Both steps come before the signal, so a listener that calls find() at
                        // once gets the result.
                        pending_.remove(key);
                        keep(key, image);
                        emit ready(file, edge);
                    },
                    Qt::QueuedConnection);
            });
    }
    return {};
}

void Thumbnails::clear()
{
    cache_.clear();
    pending_.clear();
    ++generation_;
}

} // namespace media

#include "moc_thumbnails.cpp"
