/*
 * A widget fixed at zero height that lets mouse events through to what lies beneath.
 */
#include "app/ui/widgets/qa_banner.h"

namespace ui {

QaBanner::QaBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qaBanner"));
    setFixedHeight(0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace ui

#include "moc_qa_banner.cpp"
