#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/home/attention_list.h"

#include <memory>

namespace ui {

// One row of the Notifications tab as the list shows it: the row of the laid-out list, its
// wrapped text with the height measured for it, and its id: a header's or note's text, a
// cleaning or low-ammo row's item under the header it is listed under (a firearm due and never
// cleaned is listed twice).
struct AttentionShownRow {
    const AttentionRow* row = nullptr;
    QString id;
    const QString* wrapped = nullptr; // none for a header without a note
    int height = 0;                   // of the wrapped text, 0 for none
    bool operator==(const AttentionShownRow&) const = default;
};

// A laid-out list with its texts' heights at one width and its rows as the list shows them. Made
// on a worker: the rows' ids of thousands of entries are not worked out on the UI thread.
struct AttentionShown {
    std::shared_ptr<const AttentionList> list;
    WrappedHeights heights;
    std::vector<AttentionShownRow> rows;
};
AttentionShown attentionShown(std::shared_ptr<const AttentionList> list, WrappedHeights heights);

// The rows of the Notifications tab for its list view and painted rows, with the heights of their
// wrapped texts at the width they were last measured at. A new list or new heights are shown as
// the rows that changed, so the view's current row stays on its item. A row's title is made when
// the view asks for it, so only for the rows drawn.
class AttentionListModel : public IdRowsModel<AttentionShownRow> {
    Q_OBJECT
public:
    enum Role {
        kindRole = Qt::UserRole + 1, // an AttentionRow::Kind as a whole number
        subtitleRole,                // a header's note, a row's second line
        idRole,                      // the item's id on a cleaning or low-ammo row
        keyRole,                     // "low-ammo-" and the id on a low-ammo row
        wrappedHeightRole,           // the measured height of the row's wrapped text, 0 for none
        tellApartRole,               // the line under the title that tells the item apart, or empty
        fixedPitchRole,              // true: that line in a fixed-width face (a serial number)
    };

    explicit AttentionListModel(QObject* parent = nullptr);
    ~AttentionListModel() override;

    // New rows with their texts' heights. The list let go is freed on a worker.
    void show(AttentionShown shown);
    // The heights of the same rows' texts at another width, given in place.
    void setHeights(WrappedHeights heights);
    const std::shared_ptr<const AttentionList>& list() const { return list_; }
    // The width the heights were measured at; -1 with no rows.
    int measuredWidth() const { return heights_.width; }
    const AttentionRow* rowAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const AttentionShownRow& row) const override { return row.id; }
    bool sameContent(const AttentionShownRow& shown, const AttentionShownRow& incoming) const override;

private:
    std::shared_ptr<const AttentionList> list_;
    WrappedHeights heights_;
};

} // namespace ui
