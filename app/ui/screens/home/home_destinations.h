#pragma once

#include <QWidget>

#include <vector>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QToolButton;

namespace ui {

// The home screen's three destinations: a navigation rail down the left edge of a wide window,
// or a bottom bar under a narrow one. The Notifications destination carries the attention badge.
class HomeDestinations : public QWidget {
    Q_OBJECT
public:
    explicit HomeDestinations(QWidget* parent = nullptr);

    // A rail (vertical) or a bottom bar.
    void setRail(bool rail);
    bool isRail() const { return rail_; }
    void setSelected(int index);
    int selected() const;
    // The count on the Notifications destination, in plain digits ("1234"); none shown at 0.
    void setBadge(int count);
    QString badgeText() const;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();

    QBoxLayout* layout_;
    QButtonGroup* group_;
    std::vector<QToolButton*> buttons_;
    QLabel* badge_;
    bool rail_ = false;
};

} // namespace ui
