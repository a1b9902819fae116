#include "app/ui/screens/home/home_grid.h"

#include "app/models/home_layout_store.h"
#include "app/ui/format.h"
#include "app/ui/kind_icon.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// One tile: the kind's icon, the title and the live count.
QWidget* sectionTile(const models::HomeSection& section, QLabel*& count)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("home-cell-") + section.id);
    tile->setStyleSheet(QStringLiteral("#home-cell-%1{background:%2;border-radius:12px;}")
                            .arg(section.id, scheme.surfaceContainerHigh.name()));
    tile->setAccessibleName(section.title());
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(iconLabel(kindIcon(section.kindId), 32, scheme.primary), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(section.title());
    title->setWordWrap(true);
    setTextStyle(title, TextStyle::titleMedium);
    count = new QLabel(QStringLiteral("…"));
    count->setObjectName(QStringLiteral("home-count-") + section.id);
    setTextStyle(count, TextStyle::headlineSmall);
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(count);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

int HomeGrid::rowHeightFor(double textScale)
{
    if (!(textScale > 0))
        return baseRowHeight;
    return std::clamp(int(baseRowHeight * textScale), baseRowHeight, largestRowHeight);
}

QRect HomeGrid::cellRect(const models::PlacedTile& tile, int width, int rowHeight)
{
    const double colWidth = std::max(0, width - (columns - 1) * gap) / double(columns);
    const int w = tile.section.width;
    const int tileWidth = std::max(0, int(colWidth * w + (w - 1) * gap));
    return QRect(int(tile.col * (colWidth + gap)), tile.row * (rowHeight + gap), tileWidth, rowHeight);
}

HomeGrid::HomeGrid(data::AppDatabase* database, QWidget* parent)
    : QWidget(parent), database_(database),
      empty_(new QLabel(QStringLiteral("No sections on the home screen. Your items are all still here - tap Edit "
                                       "home, then a + spot to add a section."),
                        this))
{
    setObjectName(QStringLiteral("home-grid"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();
    if (!database_)
        return;
    stored_ = models::watchHomeLayout(*database_);
    connect(stored_.get(), &data::LiveQueryBase::updated, this, &HomeGrid::showLayout);
}

HomeGrid::~HomeGrid() = default;

std::optional<int> HomeGrid::countOf(const QString& sectionId) const
{
    for (const models::PlacedTile& tile : placed_) {
        if (tile.section.id != sectionId)
            continue;
        const data::LiveQuery<data::RecordList>* list = kindLists_.value(tile.section.kindId);
        if (!list || !list->value())
            return std::nullopt;
        return int(std::count_if(list->value()->begin(), list->value()->end(),
                                 [&](const data::Record& record) { return tile.section.matches(record); }));
    }
    return std::nullopt;
}

void HomeGrid::showLayout()
{
    layout_ = stored_->value() ? stored_->value()->normalized() : models::HomeLayout::standard();
    placed_ = models::placeTiles(layout_.sections);
    qDeleteAll(tiles_);
    tiles_.clear();
    counts_.clear();
    // One live list per kind in use; a kind no tile shows any more is let go.
    QMap<QString, data::LiveQuery<data::RecordList>*> lists;
    for (const models::PlacedTile& tile : placed_) {
        const QString& kindId = tile.section.kindId;
        if (!lists.contains(kindId)) {
            data::LiveQuery<data::RecordList>* list = kindLists_.take(kindId);
            if (!list) {
                list = tile.section.kind().repo(*database_).watchAll(this).release();
                connect(list, &data::LiveQueryBase::updated, this, &HomeGrid::updateCounts);
            }
            lists.insert(kindId, list);
        }
        QLabel* count = nullptr;
        QWidget* widget = sectionTile(tile.section, count);
        widget->setParent(this);
        widget->show();
        tiles_.insert(tile.section.id, widget);
        counts_.insert(tile.section.id, count);
    }
    for (data::LiveQuery<data::RecordList>* unused : std::as_const(kindLists_))
        delete unused;
    kindLists_ = lists;
    empty_->setVisible(placed_.empty());
    updateCounts();
    placeTiles();
    updateGeometry();
}

void HomeGrid::updateCounts()
{
    for (auto it = counts_.begin(); it != counts_.end(); ++it) {
        const std::optional<int> count = countOf(it.key());
        it.value()->setText(count ? formatInt(*count) : QStringLiteral("…"));
    }
}

int HomeGrid::heightForWidth(int) const
{
    if (placed_.empty())
        return empty_->isVisible() ? empty_->sizeHint().height() + 24 : 0;
    const int rows = layout_.rowCount();
    const int rowHeight = rowHeightFor(1.0);
    return rows * (rowHeight + gap) - gap;
}

QSize HomeGrid::sizeHint() const
{
    return {400, heightForWidth(400)};
}

void HomeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void HomeGrid::placeTiles()
{
    const int rowHeight = rowHeightFor(1.0);
    for (const models::PlacedTile& tile : placed_)
        if (QWidget* widget = tiles_.value(tile.section.id))
            widget->setGeometry(cellRect(tile, width(), rowHeight));
    empty_->setGeometry(rect());
}

} // namespace ui
