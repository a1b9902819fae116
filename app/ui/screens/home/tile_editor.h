#pragma once

#include "app/models/home_layout.h"

#include <QFrame>
#include <QMap>
#include <QStringList>

#include <QCoroTask>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

// The card below the home grid that edits the open tile: its size, the kind it shows, its type and
// calibre, its picture and label; it also moves the tile a step in reading order or removes it.
// Every choice is handed to the grid at once as the changed section.
class TileEditor : public QFrame {
    Q_OBJECT
public:
    TileEditor(AppState& state, const models::HomeSection& section, QWidget* parent = nullptr);

    const models::HomeSection& section() const { return section_; }
    // The grid's current form of the section and whether it can move a step either way.
    void setSection(const models::HomeSection& section, bool canMoveEarlier, bool canMoveLater);
    // The calibres offered per kind id, once read.
    const QMap<QString, QStringList>& calibers() const { return calibers_; }
    // The field where focus starts.
    QWidget* firstField() const;

signals:
    void changed(const models::HomeSection& section);
    void stepRequested(int delta);
    void removeRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildChoices();
    void addChoiceRow(const QString& heading, QWidget* row);
    static QCoro::Task<> loadCalibers(QPointer<TileEditor> self, AppState* state);
    static QCoro::Task<> pickPicture(QPointer<TileEditor> self, AppState* state);

    AppState& state_;
    models::HomeSection section_;
    QMap<QString, QStringList> calibers_;
    QLabel* header_;
    QWidget* choices_;
    QVBoxLayout* choicesColumn_;
    QLineEdit* label_;
    QPushButton* earlier_;
    QPushButton* later_;
};

} // namespace ui
