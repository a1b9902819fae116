#pragma once

#include "app/data/jurisdictions.h"
#include "app/ui/widgets/list_tile.h"

#include <optional>

namespace ui {

// A list tile of one law link: its title, then the publisher, the site's host name and the note
// when there is one; a click opens the link in the web browser.
class LawLinkTile : public ListTile {
    Q_OBJECT
public:
    explicit LawLinkTile(data::LawLink link, std::optional<QString> note = std::nullopt, QWidget* parent = nullptr);

    const data::LawLink& link() const { return link_; }
    const std::optional<QString>& note() const { return note_; }

    // The host name of the link; the whole link when it cannot be read as an address.
    static QString hostOf(const QString& url);

private:
    data::LawLink link_;
    std::optional<QString> note_;
};

} // namespace ui
