#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui {

// A card of the item form holding one section's editors under a heading that opens and closes
// it. A closed card keeps its editors: their values and checks still count.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

signals:
    // Just before a closed card opens: the last moment to fill its body.
    void opening();

private:
    QPushButton* header_;
    QWidget* content_;
    QVBoxLayout* body_;
    QString title_;
    bool expanded_ = false;
};

} // namespace ui
