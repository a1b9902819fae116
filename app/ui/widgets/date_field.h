#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLineEdit;
class QAction;

namespace ui {

class FieldFrame;

// The date input: digits typed month first are shaped into MM/DD/YYYY, or a day is picked in the
// "Date" dialog. It reports a whole day at 12:00 local time, or none while the text is empty,
// unfinished, impossible or outside first..last (defaults: 1 January 1800 to 31 December of the
// year after the current one).
class DateTextField : public QWidget {
    Q_OBJECT
public:
    DateTextField(const QString& label, const std::optional<QDateTime>& value, bool required = false,
                  const std::optional<QDateTime>& first = std::nullopt,
                  const std::optional<QDateTime>& last = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    std::optional<QString> errorText() const;
    // A new value from the screen: replaces the text unless it is the day last reported.
    void setValue(const std::optional<QDateTime>& value);
    // The form's check: shows and gives the message.
    std::optional<QString> validate();
    void clear();
    // Opens the "Date" dialog and takes the day confirmed there.
    void pickFromCalendar();

    QDateTime first() const;
    QDateTime last() const;

    // Takes a day confirmed in the dialog: shown, message cleared, reported at 12:00.
    void takePick(const QDateTime& picked);

signals:
    void dateChanged(const std::optional<QDateTime>& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    void check(bool complete);
    void report(const std::optional<QDateTime>& date);

    QString label_;
    bool required_;
    std::optional<QDateTime> first_;
    std::optional<QDateTime> last_;
    FieldFrame* frame_;
    QLineEdit* edit_;
    QAction* clear_;
    QAction* calendar_;
    QString shown_;
    std::optional<QDateTime> reported_;
};

} // namespace ui
