#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui {

// Reports a tap anywhere in a page's content while a panel below it is open, so that the page can
// close the panel. A press and a release less than tapSlop logical pixels apart are a tap; a
// longer movement is a drag or a scroll and does nothing. It only watches: the same press and
// release still reach the control under the pointer, after the tap-away action. So the action
// only notes the change and the host redraws once the event is done; a press on the count
// control of the open lot then switches the panel's mode instead of closing it.
class TapAwayListener : public QObject {
    Q_OBJECT
public:
    static constexpr qreal tapSlop = 18.0;

    TapAwayListener(QWidget* content, std::function<void()> onTapAway, QObject* parent = nullptr);
    ~TapAwayListener() override;

    // Enabled while a panel is open; a press while disabled is not remembered.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inContent(QObject* watched) const;

    QPointer<QWidget> content_;
    std::function<void()> onTapAway_;
    bool enabled_ = false;
    std::optional<QPointF> down_;
};

} // namespace ui
