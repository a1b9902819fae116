#pragma once

#include "app/data/record.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ReasonChips;

// The card at the top of an archived item's page: when it was archived, its reason (which can
// still be changed and saved), and the ways back into the collection.
class ArchiveBanner : public QFrame {
    Q_OBJECT
public:
    explicit ArchiveBanner(data::Record row, QWidget* parent = nullptr);

    // A newer record of the same item: a changed stored reason replaces the shown one unless
    // the user has chosen another one and not saved it.
    void setRow(data::Record row);
    // Whether "Undo" is offered.
    void setUndoOffered(bool offered);
    std::optional<QString> reason() const { return reason_; }

signals:
    void saveReasonRequested(const std::optional<QString>& reason);
    void restoreRequested();
    void undoRequested();

private:
    std::optional<QString> saved() const;
    void resetChips();
    void refresh();

    data::Record row_;
    std::optional<QString> reason_;
    int resets_ = 0;
    QLabel* heading_ = nullptr;
    QVBoxLayout* chipsHolder_ = nullptr;
    ReasonChips* chips_ = nullptr;
    QWidget* editButtons_ = nullptr;
    QPushButton* undo_ = nullptr;
};

} // namespace ui
