#pragma once

#include "app/ui/screens/home/attention_list.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <memory>

namespace ui {

// The rows of the Notifications tab for its list view and painted rows. A row's texts are made
// when the view asks for them, so only for the rows drawn.
class AttentionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        kindRole = Qt::UserRole + 1, // an AttentionRow::Kind as a whole number
        subtitleRole,                // a header's note, a row's second line
        idRole,                      // the item's id on a cleaning or low-ammo row
        keyRole,                     // "low-ammo-" and the id on a low-ammo row
    };

    explicit AttentionListModel(QObject* parent = nullptr);

    // New rows, with today's date for the rows' due days.
    void setList(std::shared_ptr<const AttentionList> list, QDateTime today);
    const AttentionList* list() const { return list_.get(); }
    const AttentionRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const AttentionList> list_;
    QDateTime today_;
};

} // namespace ui
