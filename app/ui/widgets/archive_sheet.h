#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace ui {

// What the archive sheet was confirmed with.
struct ArchiveChoice {
    std::optional<QString> details;
    QString reason;
};

// The content of the bottom sheet that asks why one item is archived, and optionally for
// details, before it is archived.
class ArchiveSheet : public QWidget {
    Q_OBJECT
public:
    ArchiveSheet(const QString& title, bool showDetails, QWidget* parent = nullptr);

    std::optional<QString> reason() const { return reason_; }
    // The details trimmed; none when blank or not offered.
    std::optional<QString> details() const;

private:
    std::optional<QString> reason_;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// Shows the archive sheet over context's page; none when it is dismissed or cancelled.
QCoro::Task<std::optional<ArchiveChoice>> showArchiveSheet(QWidget* context, bool showDetails, QString title);

} // namespace ui
