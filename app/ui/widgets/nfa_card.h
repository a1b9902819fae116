#pragma once

#include <QFrame>
#include <QString>

namespace ui {

// The dismissible card on current National Firearms Act guidance, with links to the federal
// firearms agency's pages; it shows nothing once its notice has been dismissed.
class NfaNoticeCard : public QFrame {
    Q_OBJECT
public:
    NfaNoticeCard(const QString& message, const QString& noticeId, QWidget* parent = nullptr);

    // The notice of item pages and its id.
    static const QString& itemMessage();
    static const QString& itemNoticeId();
};

} // namespace ui
