#pragma once

#include "app/ui/shell/navigator.h"

#include <QLabel>

class AppState;

namespace ui {

// The text of the startup notice, one paragraph in the body style.
class StartupNoticeBody : public QLabel {
    Q_OBJECT
public:
    static const QString noticeText;
    explicit StartupNoticeBody(const QString& key, QWidget* parent = nullptr);
};

// Shown once, before the collection is first reached, until the user acknowledges it. It
// refuses every request to leave it.
class StartupNoticeScreen : public Page {
    Q_OBJECT
public:
    explicit StartupNoticeScreen(AppState& state, QWidget* parent = nullptr);
    QCoro::Task<bool> mayLeave() override;
};

// The same text for reading at any time, as an ordinary page.
class StartupNoticeAboutScreen : public Page {
    Q_OBJECT
public:
    explicit StartupNoticeAboutScreen(QWidget* parent = nullptr);
};

} // namespace ui
