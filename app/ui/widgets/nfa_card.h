#pragma once

#include <QFrame>
#include <QString>

class AppState;

namespace ui {

// The dismissible card on current National Firearms Act guidance, with links to the federal
// firearms agency's pages. It follows the application state: it hides the moment its notice is
// dismissed (on every page that shows it) and comes back when dismissed notices are shown again.
class NfaNoticeCard : public QFrame {
    Q_OBJECT
public:
    NfaNoticeCard(AppState& state, const QString& message, const QString& noticeId, QWidget* parent = nullptr);

    // The notice of item pages and its id.
    static const QString& itemMessage();
    static const QString& itemNoticeId();

private:
    void follow();

    AppState& state_;
    QString noticeId_;
};

} // namespace ui
