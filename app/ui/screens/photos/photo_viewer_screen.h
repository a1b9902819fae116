#pragma once

#include "app/data/live_query.h"
#include "app/data/photo_repository.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>

#include <memory>

class AppState;
class QLabel;
class QToolButton;

namespace ui {

class AppBar;
class ZoomView;

// The photos of one item, one at a time on a black page: paged with Left/Right or the previous
// and next buttons, zoomed and panned; the photo shown is made the cover, marked as the
// serial-number photo or deleted.
class PhotoViewerScreen : public Page {
    Q_OBJECT
public:
    PhotoViewerScreen(AppState& state, QString itemType, QString itemId, QString initialPhotoId,
                      QWidget* parent = nullptr);
    ~PhotoViewerScreen() override;

    const QString& currentId() const { return currentId_; }
    QString title() const;
    bool isLoaded() const { return photos_->value().has_value(); }
    void step(int by);

    QCoro::Task<> makeCover();
    QCoro::Task<> toggleSerial();
    QCoro::Task<> deleteCurrent();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    const data::Photo* current() const;

    AppState& state_;
    QString itemType_;
    QString itemId_;
    QString currentId_;
    QString shownId_;
    std::unique_ptr<data::LiveQuery<data::PhotoList>> photos_;
    AppBar* bar_;
    QToolButton* cover_;
    QToolButton* serial_;
    QToolButton* delete_;
    QToolButton* previous_;
    QToolButton* next_;
    ZoomView* view_;
    QLabel* labels_;
};

} // namespace ui
