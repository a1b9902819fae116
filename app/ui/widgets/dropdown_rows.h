#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/widgets/app_dropdown.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QListView;

namespace ui {

// The menu's rows: the places of the entries shown (all of them, or those that match what the
// find box holds), of which the view asks only the rows in sight. Entries are matched on a
// worker, against their texts case-folded there once, so that a keystroke in a menu of thousands
// costs the window only the rows that changed; the menu goes on showing the last answer until
// the next comes, and an answer that a newer keystroke overtook is dropped.
class DropdownRows : public IdRowsModel<int> {
public:
    static constexpr int detailRole = Qt::UserRole + 1;
    static constexpr int fixedPitchRole = Qt::UserRole + 2;
    // The width and height of the tick in front of each row's text.
    static constexpr int tickWidth = RowMetrics::smallIconSize;

    DropdownRows(const QList<AppDropdownItem>& items, const QVariant& value, QObject* parent);
    // The view, whose marked row an answer keeps on its entry while it matches (else the first
    // match is marked), and what else follows an answer that changed the rows.
    QListView* view = nullptr;
    std::function<void()> onFound;
    bool isFinding() const { return finding_; }

    // Shows the entries whose text or second line contains the text, ignoring case; all of them
    // for a blank text.
    void find(const QString& text);
    // The entry's place among the items, or -1.
    int placeAt(int row) const { return row >= 0 && row < rowCount() ? shownRow(row) : -1; }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const int& place) const override { return QString::number(place); }

private:
    // Past this many runs of rows going or coming, the rows are laid out anew.
    static constexpr int maxAnnouncedRuns = 256;

    using Folded = std::shared_ptr<const std::vector<QString>>;
    struct Found {
        Folded folded;
        std::vector<int> places;
    };
    // The tick shown in front of the entry with the value, or the blank space in front of another.
    static QIcon makeTickIcon(bool ticked);
    // Each entry's text and second line, case-folded, for matching.
    static Folded foldedTexts(const QList<AppDropdownItem>& items);

    void show(std::vector<int> places);
    // How many runs of rows go or come between the rows shown and those places: both are in the
    // entries' order.
    int changedRuns(const std::vector<int>& places) const;

    QList<AppDropdownItem> items_;
    QVariant value_;
    QIcon ticked_;
    QIcon blank_;
    Folded folded_;
    quint64 asked_ = 0;
    bool finding_ = false;
};

} // namespace ui
