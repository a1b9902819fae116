/*
 * Builds a card whose flat heading button shows or hides the content below it. Clicks and callers
 * both go through setExpanded, which keeps the visibility, the arrow and the accessible
 * description in step.
 */
#include "app/ui/screens/items/section_card.h"

#include "app/ui/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// The body layout is built on content_, so content_ must stay declared before body_.
SectionCard::SectionCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), header_(new QPushButton), content_(new QWidget), body_(new QVBoxLayout(content_)), title_(title)
{
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(4);
    header_->setObjectName(QStringLiteral("section-header"));
    header_->setFlat(true);
    header_->setCursor(Qt::PointingHandCursor);
    header_->setAutoDefault(false);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-size: 16px; font-weight: 600; "
                                          "padding: 8px 0; border-radius: 0; }"));
    header_->setAccessibleName(title);
    layout->addWidget(header_);
    if (!subtitle.isEmpty()) {
        auto* note = new QLabel(subtitle);
        note->setWordWrap(true);
        note->setProperty("role", QStringLiteral("muted"));
        setTextStyle(note, TextStyle::bodySmall);
        layout->addWidget(note);
    }
    body_->setContentsMargins(0, 8, 0, 8);
    body_->setSpacing(16);
    layout->addWidget(content_);
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
    // Needed even though expanded_ is already false: it hides the content and gives the heading
    // its text.
    setExpanded(false);
}

void SectionCard::setExpanded(bool expanded)
{
    // Emitted before the state changes, so slots still see a closed card. It comes on each
    // opening, and whoever fills the body must allow for that.
    if (expanded && !expanded_)
        emit opening();
    expanded_ = expanded;
    content_->setVisible(expanded);
    // A single & in button text marks a shortcut key, so "A & B" is set as "A && B" to show
    // correctly. The replacement works on a copy and leaves title_ as given.
    header_->setText((expanded ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + QString(title_).replace(u'&', QStringLiteral("&&")));
    header_->setAccessibleDescription(expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
}

} // namespace ui

#include "moc_section_card.cpp"
