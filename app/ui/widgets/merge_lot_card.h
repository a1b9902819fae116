#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/data/repository.h"

#include <QFrame>

#include <optional>

class QVBoxLayout;

namespace ui {

// The card on an ammunition lot's page that picks the lot to merge this one into, says what the
// merge will do, and asks to confirm it. It only chooses; its host runs the merge.
class MergeLotCard : public QFrame {
    Q_OBJECT
public:
    MergeLotCard(data::AppDatabase& database, data::Record row, QWidget* parent = nullptr);

    // The lot being merged away, as now stored.
    void setRow(data::Record row);
    bool isLoaded() const { return candidates_.has_value(); }

signals:
    void cancelled();
    void mergeRequested(const data::Record& target);

private:
    void refresh();
    void clear();

    data::Record row_;
    std::optional<data::RecordList> candidates_;
    std::optional<data::Record> selected_;
    QVBoxLayout* column_;
};

} // namespace ui
