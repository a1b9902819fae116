#pragma once

#include "app/ui/screens/home/attention_list.h"

#include <QAbstractListModel>

#include <memory>

namespace ui {

// The rows of the Notifications tab for its list view and painted rows, with the heights of their
// wrapped texts at the width they were last measured at. A row's title is made when the view
// asks for it, so only for the rows drawn.
class AttentionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        kindRole = Qt::UserRole + 1, // an AttentionRow::Kind as a whole number
        subtitleRole,                // a header's note, a row's second line
        idRole,                      // the item's id on a cleaning or low-ammo row
        keyRole,                     // "low-ammo-" and the id on a low-ammo row
        wrappedHeightRole,           // the measured height of the row's wrapped text, 0 for none
    };

    explicit AttentionListModel(QObject* parent = nullptr);
    ~AttentionListModel() override;

    // New rows with the heights of their texts. The rows let go are freed on a worker.
    void setList(std::shared_ptr<const AttentionList> list, WrappedHeights heights);
    // The heights of the same rows' texts at another width.
    void setHeights(WrappedHeights heights);
    const std::shared_ptr<const AttentionList>& list() const { return list_; }
    // The width the heights were measured at; -1 with no rows.
    int measuredWidth() const { return heights_.width; }
    const AttentionRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const AttentionList> list_;
    WrappedHeights heights_;
};

} // namespace ui
