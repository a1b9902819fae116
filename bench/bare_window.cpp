// The start-up measure's reference: a program of its own that links Qt Widgets alone and shows a
// 1280 by 720 window until its first paint, then says "painted" and ends.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::darkGray);
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, qApp, [] {
            std::printf("painted\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(1280, 720);
    window.show();
    return application.exec();
}
