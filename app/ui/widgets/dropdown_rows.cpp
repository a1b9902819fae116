/*
 * Serves a drop-down's entries as rows and narrows them to those that contain a typed text. The
 * rows hold places in items_, which itself stays whole. A search runs on a worker and its answer
 * comes back through a watcher to show(), which changes the rows, restores the current one and
 * calls onFound. Only the newest search may change the rows.
 */
#include "app/ui/widgets/dropdown_rows.h"

#include "app/ui/kit/theme.h"
#include "app/util/run_on_worker.h"

#include <QFutureWatcher>
#include <QListView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace ui {

QIcon DropdownRows::makeTickIcon(bool ticked)
{
    QPixmap pixmap(tickWidth, tickWidth);
    pixmap.fill(Qt::transparent);
    if (ticked) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentTheme().scheme.primary, 2));
        painter.drawPolyline(QPolygon({QPoint(4, 10), QPoint(8, 14), QPoint(16, 6)}));
    }
    return QIcon(pixmap);
}

DropdownRows::DropdownRows(const QList<AppDropdownItem>& items, const QVariant& value, QObject* parent)
    : IdRowsModel(parent), items_(items), value_(value), ticked_(makeTickIcon(true)), blank_(makeTickIcon(false))
{
    std::vector<int> all(size_t(items_.size()));
    std::iota(all.begin(), all.end(), 0);
    setRows(std::move(all));
}

void DropdownRows::find(const QString& text)
{
    // Numbers each search: with "a" and then "ab" typed quickly, the answer to "a" carries 1 while
    // asked_ is 2, and is dropped. finding_ stays true until the newest one answers.
    const quint64 asked = ++asked_;
    finding_ = true;
    auto* watcher = new QFutureWatcher<Found>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, asked] {
        // Comes before the check, so the watcher of an overtaken search is deleted too.
        watcher->deleteLater();
        if (asked != asked_)
            return;
        finding_ = false;
        Found found = watcher->result();
        folded_ = std::move(found.folded);
        show(std::move(found.places));
    });
    // The worker gets its own copies and touches no member. The folded texts come back with the
    // answer and are reused by later searches. An empty text is contained in every entry, so it
    // brings all rows back.
    watcher->setFuture(runOnWorker([items = items_, folded = folded_, wanted = text.trimmed().toCaseFolded()] {
        Found found{folded ? folded : foldedTexts(items), {}};
        const std::vector<QString>& texts = *found.folded;
        found.places.reserve(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].contains(wanted))
                found.places.push_back(int(i));
        return found;
    }));
}

QVariant DropdownRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppDropdownItem& item = items_[shownRow(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.label;
    case Qt::AccessibleDescriptionRole:
    case detailRole:
        return item.detail;
    case fixedPitchRole:
        return item.detailFixedPitch;
    case Qt::DecorationRole:
        // Entries without a tick get a transparent icon of the same size, so all the texts start
        // at the same place.
        return item.value == value_ ? ticked_ : blank_;
    default:
        return {};
    }
}

DropdownRows::Folded DropdownRows::foldedTexts(const QList<AppDropdownItem>& items)
{
    auto texts = std::make_shared<std::vector<QString>>();
    texts->reserve(size_t(items.size()));
    for (const AppDropdownItem& item : items)
        texts->push_back((item.label + u'\n' + item.detail).toCaseFolded());
    return texts;
}

// Takes places in ascending order. An unchanged result ends here, without a call to onFound.
void DropdownRows::show(std::vector<int> places)
{
    if (places == rows())
        return;
    // Remembers the entry's place in items_, since its row number may differ after the change. If
    // the entry is gone, the first row becomes current and the view goes to the top.
    const int marked = view ? placeAt(view->currentIndex().row()) : -1;
    // Each run of rows that go or come is announced on its own, which the view pays for: a
    // letter that keeps every other entry of thousands is shown as a new list instead.
    if (changedRuns(places) > maxAnnouncedRuns)
        replaceRows(std::move(places));
    else
        setRows(std::move(places));
    if (view) {
        const int kept = marked >= 0 ? indexOfId(QString::number(marked)) : -1;
        if (rowCount() > 0)
            view->setCurrentIndex(index(std::max(kept, 0)));
        if (kept < 0)
            view->scrollToTop();
    }
    if (onFound)
        onFound();
}

// Walks both ascending lists together and counts the stretches where they differ. From 0 1 2 3 4
// to 0 2 4, the 1 and the 3 go separately, which makes 2 runs; to 0 3 4, the 1 and 2 go together,
// which makes 1.
int DropdownRows::changedRuns(const std::vector<int>& places) const
{
    const std::vector<int>& before = rows();
    int runs = 0;
    bool inRun = false;
    size_t was = 0;
    size_t will = 0;
    while (was < before.size() || will < places.size()) {
        // A list that has ended counts as larger than any place, so what is left of the other is
        // one run.
        const int a = was < before.size() ? before[was] : INT_MAX;
        const int b = will < places.size() ? places[will] : INT_MAX;
        const bool changes = a != b;
        if (changes && !inRun)
            ++runs;
        inRun = changes;
        if (a <= b)
            ++was;
        if (b <= a)
            ++will;
    }
    return runs;
}

} // namespace ui
