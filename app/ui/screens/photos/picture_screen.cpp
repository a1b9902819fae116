#include "app/ui/screens/photos/picture_screen.h"

#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/zoom_view.h"

#include <QVBoxLayout>

namespace ui {

bool isShownPicture(const QString& fileName)
{
    static const QStringList endings{".jpg", ".jpeg", ".png", ".webp", ".gif", ".bmp"};
    const QString lower = fileName.toLower();
    return std::any_of(endings.begin(), endings.end(), [&](const QString& end) { return lower.endsWith(end); });
}

PictureScreen::PictureScreen(const QString& title, const QString& file, QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("picture-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new AppBar(title);
    layout->addWidget(bar);
    auto* view = new ZoomView;
    view->setFile(file);
    layout->addWidget(view, 1);
    connect(bar, &AppBar::backRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->currentPage() == this)
            navigator->pop();
    });
}

} // namespace ui

#include "moc_picture_screen.cpp"
