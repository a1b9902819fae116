#pragma once

#include "app/data/repository.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace models {
class ItemKind;
}

namespace ui {

// The texts of one loaded record as the picker shows and searches them.
struct PickerRowTexts {
    QString key;
    QString title;
    QString subtitle;
    QString searched; // title and subtitle as matched, lower-cased
};
// The loaded records of each kind in the picker's order (by title ignoring case), with their texts:
// worked out once, off the UI thread, since it is a pass over every record.
struct PickerRecords {
    std::vector<data::RecordList> rows;
    QStringList headings;
    std::vector<std::vector<PickerRowTexts>> texts;
};
PickerRecords pickerRecords(const std::vector<const models::ItemKind*>& kinds, std::vector<data::RecordList> rows);

// The rows of the item picker: for each kind, in the given order, that has records matching the
// query, a heading with the kind's plural name and then one row per matching record. The texts
// of every record are worked out once when the records are set; a new query only picks the
// matching places again, and the selection only changes how rows are drawn.
class PickerRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Position = std::pair<int, int>; // kind, row of the loaded list

    enum Role {
        keyRole = Qt::UserRole + 1, // "pick-" + kind id + "-" + record id; none on headings
        kindRole,
        rowRole, // the record's row in its kind's list; none on headings
        subtitleRole,
    };

    explicit PickerRowsModel(QObject* parent = nullptr);
    ~PickerRowsModel() override;

    // The texts of the records; the model holds them until it is given others.
    void setTexts(QStringList headings, std::vector<std::vector<PickerRowTexts>> texts);
    // The text of the search field; the shown rows become the records its words match.
    void setQuery(const QString& query);
    // While selecting, rows carry a check box, ticked and highlighted for the selected positions;
    // otherwise a chevron.
    void setSelection(bool selecting, std::vector<Position> selected);

    // The row that shows the record at the position, or -1 while it is hidden.
    int rowOf(Position position) const;
    // Whether any record matches the query.
    bool anyShown() const { return !shown_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A shown row: a kind's heading (row -1) or one of its records.
    struct Shown {
        int kind;
        int row;
    };

    bool isSelected(Position position) const;

    QStringList headings_;
    std::vector<std::vector<PickerRowTexts>> texts_;
    std::vector<Shown> shown_;
    bool selecting_ = false;
    std::vector<Position> selected_;
    QIcon chevron_;
};

} // namespace ui
