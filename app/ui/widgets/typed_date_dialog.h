#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLabel;
class QLineEdit;

namespace ui {

// The content of the "Date" dialog: the date typed as in a date field beside a month calendar
// limited to first..last. "OK" or Enter confirm a real day within the bounds; "Cancel" or Escape
// give nothing.
class TypedDateDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 360; // at most; narrower in a narrow window

    TypedDateDialog(const std::optional<QDateTime>& initial, const QDateTime& first, const QDateTime& last,
                    QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QCalendarWidget* calendar() const { return calendar_; }
    std::optional<QString> errorText() const;
    // Closes the dialog with the typed day, or shows why it cannot.
    void confirm();

private:
    void edited(const QString& text);
    void showVisible(const QDate& day);
    void setError(const std::optional<QString>& message);

    QDateTime first_;
    QDateTime last_;
    QLineEdit* edit_;
    QLabel* error_;
    QCalendarWidget* calendar_;
    QString shown_;
};

// Shows the dialog over the context's page; the confirmed day at 12:00 local, or none.
QCoro::Task<std::optional<QDateTime>> showTypedDateDialog(QWidget* context, QDateTime initial, QDateTime first,
                                                          QDateTime last);

} // namespace ui
