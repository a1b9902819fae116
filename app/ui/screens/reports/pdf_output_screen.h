#pragma once

#include "app/reports/report_file.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QFrame;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace ui {

// The page every finished PDF ends on: a preview of its pages, with Print, Save and Share in
// the app bar, and a warning banner until its notice is dismissed. It shows the PDF from its
// file, which it keeps (with the report's work folder) for as long as it or one of its actions
// needs it, and never changes it. The preview reads the file on a worker thread, so that a
// document of thousands of pages does not hold up the window. The three actions run with the
// idle lock held off; any failure says one sentence.
class PdfOutputScreen : public Page {
    Q_OBJECT
public:
    static inline const QString failureSentence =
        QStringLiteral("That did not work. Please try again, or choose another app.");
    static inline const QString savedSentence = QStringLiteral("PDF saved");

    PdfOutputScreen(AppState& state, QString title, QString fileName, reports::PdfFile file,
                    std::optional<QString> warning = std::nullopt, std::optional<QString> noticeKey = std::nullopt,
                    QWidget* parent = nullptr);
    ~PdfOutputScreen() override;

    // The notice id of the warning: the key given, else Notices::pdf of the title.
    QString noticeId() const;
    const QString& title() const { return title_; }
    const QString& fileName() const { return fileName_; }
    const reports::PdfFile& file() const { return file_; }
    const std::optional<QString>& warning() const { return warning_; }
    // The preview's document once the file has been read (Ready, or Error for a file that is no
    // PDF); null until then.
    QPdfDocument* document() const { return document_; }

    QCoro::Task<> print();
    QCoro::Task<> save();
    QCoro::Task<> share();

signals:
    // The preview's document has been read.
    void previewLoaded();

private:
    // Reads the file into the preview's document on a worker thread.
    QCoro::Task<> loadPreview();
    // Runs the action with the idle lock held off; a failure shows the one sentence while the
    // screen still exists.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);
    // Asks where to save and copies the file there; says so when asked.
    QCoro::Task<> saveWith(bool sayWhenSaved);
    // Shows the banner while its notice is not dismissed.
    void updateBanner();

    AppState& state_;
    QString title_;
    QString fileName_;
    reports::PdfFile file_;
    std::optional<QString> warning_;
    std::optional<QString> noticeKey_;
    QFrame* banner_ = nullptr;
    QPdfDocument* document_ = nullptr;
    QPdfView* view_;
};

} // namespace ui
