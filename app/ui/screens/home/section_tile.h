#pragma once

#include "app/data/repository.h"
#include "app/models/home_layout.h"
#include "app/ui/kit/icons.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace ui {

class TileAvatar;

// What one tile shows of its kind's rows.
struct TileFigures {
    int count = 0;
    // Ammunition tiles only: the totals per unit in the order the lots come ("1,020 rounds •
    // 12 arrows", "0 rounds" without a lot), with " • N low" (N in plain digits) when lots are at
    // their alert.
    QString ammoLine;
    int lowLots = 0;
};
TileFigures tileFigures(const models::HomeSection& section, const data::RecordList& rows);

// The icon of a section: chosen by its type (trimmed, any case) where the type has one of its
// own (a light, a laser, an optic, a magazine, a holster, a shotgun), else its kind's.
Icon sectionIcon(const models::HomeSection& section);

// One tile of the home grid: the section's picture or icon, its title, the live count of its
// matching items and, for ammunition, the totals on hand. In edit mode the count gives way to a
// remove button and a drag handle; the open tile carries a border in the primary colour.
// Enter, Return and Space tap it like a click.
class SectionTile : public QFrame {
    Q_OBJECT
public:
    SectionTile(const models::HomeSection& section, const QString& pictureFolder, QWidget* parent = nullptr);

    const models::HomeSection& section() const { return section_; }
    void setSection(const models::HomeSection& section);
    // The kind's rows as last delivered; null before the first delivery.
    void setRows(const data::RecordList* rows);
    void setMode(bool editing, bool selected);
    QString countText() const;

signals:
    void tapped();
    void removeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    models::HomeSection section_;
    QString pictureFolder_;
    const data::RecordList* rows_ = nullptr;
    bool editing_ = false;
    bool selected_ = false;
    TileAvatar* avatar_;
    QLabel* title_;
    QLabel* count_;
    QLabel* ammo_;
    QString ammoText_;
    QToolButton* remove_;
    QLabel* handle_;
};

} // namespace ui
