#pragma once

#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace models {
class TableItemKind;
}

namespace ui {

class AppDropdown;

// CSV import and export: exports each kind's records (masked on request), saves a blank
// template, shows the column guide, and reads a picked file into the import screen, whose
// closing summary it shows. Nothing is kept between visits.
class CsvScreen : public Page {
    Q_OBJECT
public:
    explicit CsvScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    const models::TableItemKind& importKind() const { return *kind_; }

    QCoro::Task<> exportRecords(const models::TableItemKind* kind);
    QCoro::Task<> saveTemplate();
    QCoro::Task<> importFile();

private:
    void setKind(const models::TableItemKind* kind);
    void setBusy(bool busy);

    QProgressBar* progress_;
    QCheckBox* mask_;
    QMap<QString, QPushButton*> exports_;
    AppDropdown* kindChoice_;
    QPushButton* import_;
    const models::TableItemKind* kind_;
    bool busy_ = false;
};

} // namespace ui
