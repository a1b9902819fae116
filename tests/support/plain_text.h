#pragma once
// Whether labels show a text as it stands, never read as rich text.

#include <QLabel>
#include <QList>
#include <QWidget>

// How a label decides: as it stands in plain text, or in automatic text that holds no markup.
inline bool drawnAsItStands(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// The shown labels under the widget whose text holds the fragment.
inline QList<QLabel*> labelsShowing(const QWidget* root, const QString& fragment)
{
    QList<QLabel*> found;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(fragment))
            found.append(label);
    }
    return found;
}
