#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

#include <optional>

class AppState;
class QWidget;

namespace ui {

// The ids of dismissible notices that are made from a key.
struct Notices {
    // "pdf_" and the key lower-cased, every run of characters other than a-z and 0-9 made one "_".
    static QString pdf(const QString& key);
};

// Whether the notice has been dismissed, asked of the AppState above context (false when there
// is none). A screen that shows a notice redraws on AppState's changed().
bool noticeDismissed(const QWidget* context, const QString& id);

// "Got it": dismisses the notice for good in the state given.
class GotItButton : public QPushButton {
    Q_OBJECT
public:
    GotItButton(AppState& state, const QString& noticeId, const std::optional<QColor>& color = std::nullopt,
                QWidget* parent = nullptr);
    const QString& noticeId() const { return noticeId_; }

private:
    AppState& state_;
    QString noticeId_;
};

} // namespace ui
