/*
 * Fills a list tile from a law link and starts the web browser on a click, without waiting for it
 * to open.
 */
#include "app/ui/screens/laws/law_link_tile.h"

#include "app/diagnostics.h"
#include "app/ui/external_link.h"

#include <QPointer>
#include <QUrl>

namespace ui {

// The base class is initialised before the members, so link is still whole when its parts are read
// here and is moved from only afterwards.
LawLinkTile::LawLinkTile(data::LawLink link, std::optional<QString> note, QWidget* parent)
    : ListTile(link.title, link.source + QLatin1Char('\n') + hostOf(link.url), Icon::openInNew, parent),
      link_(std::move(link)), note_(std::move(note))
{
    if (note_)
        setNote(*note_);
    connect(this, &QAbstractButton::clicked, this, [this] { runDetached(openExternalLink(this, link_.url)); });
}

QString LawLinkTile::hostOf(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    return address.isValid() ? address.host() : url;
}

} // namespace ui

#include "moc_law_link_tile.cpp"
