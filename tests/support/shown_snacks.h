#pragma once
// Every message a snack host shows, in order, noted the moment it appears: a message the host
// clears again before the test looks (its timer, a page change) is still on the list.

#include "app/ui/kit/snack.h"

#include <QEvent>
#include <QObject>
#include <QStringList>

class ShownSnacks : public QObject {
public:
    explicit ShownSnacks(ui::SnackHost& host) : host_(host) { host.installEventFilter(this); }

    const QStringList& messages() const { return messages_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &host_ && event->type() == QEvent::Show)
            messages_ << host_.message();
        return false;
    }

private:
    ui::SnackHost& host_;
    QStringList messages_;
};
