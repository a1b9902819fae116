#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QAbstractButton>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace ui {

// One row of a list page: an optional symbol, the title, the lines under it and an optional
// control or symbol at the end. The whole row is a button: a click, Space or Enter activates it.
class ListTile : public QAbstractButton {
    Q_OBJECT
public:
    ListTile(const QString& title, const QString& subtitle, std::optional<Icon> icon = std::nullopt,
             QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    // A line between the title and the subtitle, in the error colour; none hides it.
    void setWarning(const QString& warning);
    // Lines under the subtitle in the muted style, each on its own line; none hides them.
    void setNote(const QString& note);
    // A widget (a switch, a symbol) at the row's end.
    void setTrailing(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QHBoxLayout* row_;
    QLabel* title_;
    QLabel* warning_;
    QLabel* subtitle_;
    QLabel* note_;
};

// A row that acts: its symbol, its title with a line under it (none when empty), and a chevron at
// its end, named name.
ListTile* actionRow(const QString& title, const QString& line, Icon icon, const QString& name);

// The heading over a group of rows: plain text in the primary colour, in the small title style
// unless another is given, with room above it.
QWidget* listHeading(const QString& text, TextStyle style = TextStyle::titleSmall, int spaceAbove = 16);
// A horizontal rule between groups of rows.
QWidget* listDivider();

} // namespace ui
