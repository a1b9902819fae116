#pragma once

#include "app/data/repository.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace models {
class ItemKind;
}

namespace ui {

// The texts of one loaded record as the picker shows and searches them.
struct PickerRowTexts {
    QString id; // the record's id, sharing the record's text
    QString title;
    QString subtitle;
    QString searched; // title and subtitle as matched, lower-cased
};
// The texts of the loaded records of one kind, in the picker's order.
struct PickerKindTexts {
    QString kindId;
    QString heading; // the kind's plural name
    std::vector<PickerRowTexts> rows;
};
// The loaded records of each kind in the picker's order (by title ignoring case), with their texts:
// worked out once, off the UI thread, since it is a pass over every record.
struct PickerRecords {
    std::vector<data::RecordList> records;
    std::vector<PickerKindTexts> texts;
};
PickerRecords pickerRecords(const std::vector<const models::ItemKind*>& kinds, std::vector<data::RecordList> records);

// The rows of the item picker: for each kind, in the given order, that has records matching the
// query, a heading with the kind's plural name and then one row per matching record. The texts
// of every record are worked out once when they are set; a new query only picks the matching
// places again, and a tick redraws its own row alone. Rows lead with the kind's icon, or while
// selecting carry a check box that assistive technology can toggle too.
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
    void setTexts(std::vector<PickerKindTexts> texts);
    // The text of the search field; the shown rows become the records its words match.
    void setQuery(const QString& query);
    // While selecting, rows carry a check box, ticked for the ticked positions (none at the start);
    // otherwise the kind's icon.
    void setSelecting(bool selecting);
    void setTicked(Position position, bool ticked);
    bool isTicked(Position position) const { return ticked_.contains(keyOf(position)); }

    // The row that shows the record at the position, or -1 while it is hidden.
    int rowOf(Position position) const;
    // The record a row shows; none for a heading or no row.
    std::optional<Position> positionAt(int row) const;
    // Whether any record matches the query.
    bool anyShown() const { return !shown_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A change of the check state (the keyboard or assistive technology) asks for the tick.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The check box of the record at the position was changed other than by a tap.
    void tickRequested(Position position);

private:
    // A shown row: a kind's heading (row -1) or one of its records; in the order of kind and row.
    struct Shown {
        int kind;
        int row;
    };

    static qint64 keyOf(Position position) { return (qint64(position.first) << 32) | quint32(position.second); }
    std::vector<Shown> matching() const;

    std::vector<PickerKindTexts> texts_;
    std::vector<QIcon> icons_; // each kind's icon
    QStringList words_;
    std::vector<Shown> shown_;
    bool selecting_ = false;
    QSet<qint64> ticked_;
};

} // namespace ui
