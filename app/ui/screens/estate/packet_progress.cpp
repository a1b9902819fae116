/*
 * Shows how far the building of an estate packet has come and takes the user's wish to stop it. It
 * ends no work itself: the Cancel button only sets a flag, which the code doing the build has to
 * read through cancelRequested() between its steps.
 */
#include "app/ui/screens/estate/packet_progress.h"

#include "app/ui/buttons.h"
#include "app/ui/modal.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

PacketProgress::PacketProgress(QWidget* parent) : QWidget(parent), count_(new QLabel(this))
{
    setObjectName(QStringLiteral("estate-progress"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Creating estate packet"), this);
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new ProgressCircle(24, 3, this));
    count_->setObjectName(QStringLiteral("estate-progress-count"));
    setTextStyle(count_, TextStyle::bodyLarge);
    // The stretch gives the label the rest of the row, so the circle stays in place as the text
    // changes length. The label is empty until setProgress is first called.
    row->addWidget(count_, 1);
    layout->addLayout(row);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("estate-progress-cancel"));
    actions->addWidget(cancel);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &PacketProgress::requestCancel);
    // Focus given to the widget lands on Cancel.
    setFocusProxy(cancel);
    setMinimumWidth(320);
}

void PacketProgress::setProgress(int done, int total)
{
    count_->setText(QStringLiteral("%1 of %2 files").arg(done).arg(total));
}

void PacketProgress::requestCancel()
{
    // Nothing here clears the flag again, so one widget serves one build.
    cancelRequested_ = true;
    count_->setText(QStringLiteral("Cancelling\u2026"));
}

} // namespace ui

#include "moc_packet_progress.cpp"
