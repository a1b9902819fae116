#pragma once

#include "app/ui/shell/navigator.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QBuffer;
class QFrame;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace ui {

// The page every finished PDF ends on: a preview of its pages, with Print, Save and Share in
// the app bar, and a warning banner until its notice is dismissed. It never changes the
// document. The three actions run with the idle lock held off; any failure says one sentence.
class PdfOutputScreen : public Page {
    Q_OBJECT
public:
    static inline const QString failureSentence =
        QStringLiteral("That did not work. Please try again, or choose another app.");
    static inline const QString savedSentence = QStringLiteral("PDF saved");

    PdfOutputScreen(AppState& state, QString title, QString fileName, QByteArray bytes,
                    std::optional<QString> warning = std::nullopt, std::optional<QString> noticeKey = std::nullopt,
                    QWidget* parent = nullptr);
    ~PdfOutputScreen() override;

    // The notice id of the warning: the key given, else Notices::pdf of the title.
    QString noticeId() const;
    const QString& title() const { return title_; }
    const QString& fileName() const { return fileName_; }
    const QByteArray& bytes() const { return bytes_; }
    const std::optional<QString>& warning() const { return warning_; }
    QPdfDocument* document() const { return document_; }

    QCoro::Task<> print();
    QCoro::Task<> save();
    QCoro::Task<> share();

private:
    // Runs the action with the idle lock held off; a failure shows the one sentence while the
    // screen still exists.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);
    // Shows the banner while its notice is not dismissed.
    void updateBanner();

    AppState& state_;
    QString title_;
    QString fileName_;
    QByteArray bytes_;
    std::optional<QString> warning_;
    std::optional<QString> noticeKey_;
    QFrame* banner_ = nullptr;
    QBuffer* buffer_;
    QPdfDocument* document_;
    QPdfView* view_;
};

} // namespace ui
