#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

namespace media {

// The picture of file scaled to cover a square of edge pixels and cut to it, read at no more than
// it needs; a null image when the file cannot be read as a picture.
QImage coverSquare(const QString& file, int edge);

// Square thumbnails of picture files, decoded on a worker thread at the size they are drawn and
// kept for the pictures drawn lately, so that drawing a list never reads a file. One for the
// process; emptied when the collection's files are replaced.
class Thumbnails : public QObject {
    Q_OBJECT
public:
    static Thumbnails& shared();

    enum class State { pending, ready, unreadable };
    struct Lookup {
        State state = State::pending;
        QImage image; // set when ready
    };

    // The thumbnail when decoded; else its decode is started (once) and it is pending until
    // ready() names it.
    Lookup find(const QString& file, int edge);
    // Forgets every thumbnail; decodes still running are not kept when they end.
    void clear();
    // The thumbnails kept (unreadable pictures included).
    int count() const { return int(cache_.count()); }

signals:
    void ready(const QString& file, int edge);

private:
    Thumbnails() = default;
    static QString keyOf(const QString& file, int edge);
    void keep(const QString& key, const QImage& image);

    // Null images stand for unreadable pictures; each counts as one of the pictures kept.
    QCache<QString, QImage> cache_{256};
    QSet<QString> pending_;
    // Raised by clear(): a decode started before it is dropped.
    quint64 generation_ = 0;
};

} // namespace media
