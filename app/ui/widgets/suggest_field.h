#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QListWidget;
class QAction;

namespace ui {

class FieldFrame;

// A one-line text box that, while it has the keyboard, lists the suggestions for what is typed
// under itself. The list floats inside the window and never takes the keyboard: Up and Down
// move through it, Enter picks the marked row (or just leaves the box), Escape and Alt+Left leave
// the box and so close the list. Picking only fills the box; the user may type anything.
class SuggestField : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 48;
    static constexpr int listMaxHeight = 280;

    using OptionSource = std::function<QStringList(const QString& text)>;
    using Validator = std::function<std::optional<QString>(const QString& text)>;

    SuggestField(const QString& label, const QString& hint, OptionSource options, QWidget* parent = nullptr);
    ~SuggestField() override;

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    QString label() const;
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Runs the validator and shows its message.
    std::optional<QString> validate();
    std::optional<QString> errorText() const;

    bool isOpen() const { return open_; }
    const QStringList& options() const { return options_; }
    // The floating list while open; none otherwise.
    QListWidget* list() const;
    // Asks the option source again, as after the owner changed what it offers.
    void refreshOptions();

    void pick(const QString& text);
    void clear();
    // Leaves the box, which closes the list.
    void close();

signals:
    void picked(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onText();
    void onFocus(bool focused);
    void applyOptions(const QStringList& options);
    void setOpen(bool open);
    void showList();
    void placeList();

    OptionSource source_;
    Validator validator_;
    FieldFrame* frame_;
    QLineEdit* edit_;
    QAction* clear_;
    QPointer<QFrame> panel_;
    QListWidget* list_ = nullptr;
    QStringList options_;
    bool open_ = false;
};

} // namespace ui
