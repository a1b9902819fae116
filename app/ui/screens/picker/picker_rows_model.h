#pragma once

#include "app/data/repository.h"
#include "app/ui/kit/id_rows_model.h"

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
    QString id; // the record's id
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
// The texts of one kind's records as they are read, one record at a time, so that the records
// themselves are not kept: each row with the text it is ordered by.
struct PickerKindRead {
    PickerKindTexts texts;
    std::vector<QString> order; // per row, the title in lower case
    // Adds the texts of the record.
    void add(const models::ItemKind& kind, const data::Record& record);
};
// The rows read in the picker's order (by title ignoring case, as read among equals): a pass over
// every record's texts, worked out off the UI thread.
PickerKindTexts pickerOrdered(PickerKindRead read);

// A row the picker shows: a kind's heading (row -1) or one of its records, by their places in the
// loaded lists; rows are in the order of kind and row.
struct PickerShownRow {
    int kind;
    int row;
    bool operator==(const PickerShownRow&) const = default;
};

// The rows of the item picker: for each kind, in the given order, that has records matching the
// query, a heading with the kind's plural name and then one row per matching record. The texts
// of every record are worked out once when they are set; a new query only picks the matching
// places again, and the rows that go or come are announced as such, so that the current row and
// the view's place stay on their records. A tick redraws its own row alone. Rows lead with the
// kind's icon, or while selecting carry a check box that assistive technology can toggle too.
class PickerRowsModel : public IdRowsModel<PickerShownRow> {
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
    // The id of the record at the position.
    const QString& idAt(Position position) const { return texts_[size_t(position.first)].rows[size_t(position.second)].id; }

    // The row that shows the record at the position, or -1 while it is hidden.
    int rowOf(Position position) const;
    // The record a row shows; none for a heading or no row.
    std::optional<Position> positionAt(int row) const;
    // Whether any record matches the query.
    bool anyShown() const { return rowCount() > 0; }

    QVariant data(const QModelIndex& index, int role) const override;
    // A change of the check state (the keyboard or assistive technology) asks for the tick.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The check box of the record at the position was changed other than by a tap.
    void tickRequested(Position position);

private:
    QString idOf(const PickerShownRow& row) const override;
    static qint64 keyOf(Position position) { return (qint64(position.first) << 32) | quint32(position.second); }
    std::vector<PickerShownRow> matching() const;

    std::vector<PickerKindTexts> texts_;
    std::vector<QIcon> icons_; // each kind's icon
    QStringList words_;
    bool selecting_ = false;
    QSet<qint64> ticked_;
};

} // namespace ui
