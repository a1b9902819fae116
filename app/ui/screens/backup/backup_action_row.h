#pragma once

#include <QAbstractButton>
#include <QString>

namespace ui {

// A full-width row that acts as a button: a title with a line under it, a tint while it has the
// focus or the pointer. Space and Enter press it.
class BackupActionRow : public QAbstractButton {
    Q_OBJECT
public:
    BackupActionRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace ui
