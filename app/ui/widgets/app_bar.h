#pragma once

#include <QFrame>

class QLabel;
class QHBoxLayout;
class QIcon;
class QToolButton;

namespace ui {

// The bar at the top of a page: the way back (when the page can go back) and the title in the
// large title style, cut with an ellipsis when the window is too narrow for it; a one-pixel
// brass rule along its bottom edge.
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& title);
    QToolButton* backButton() const { return back_; }
    // An icon button at the bar's right end, after those added before.
    QToolButton* addAction(const QIcon& icon, const QString& toolTip, const QString& objectName);

    // The size of the icons of the bar's buttons, the way back's included.
    static constexpr int iconSize = 22;

signals:
    void backRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The back arrow in the text colour of the palette in force.
    void refreshBackIcon();

    QHBoxLayout* row_;
    QLabel* title_;
    QToolButton* back_;
};

} // namespace ui
