/*
 * Asks for a backup password in a modal panel and gives it to the waiting coroutine. One widget
 * serves two cases: setting a new password, with a warning text and a second field, and entering
 * an existing one. submit checks the input and closes the panel with the password, while Cancel
 * closes it without a value. askBackupPassword waits for that result and turns it into an
 * optional.
 */
#include "app/ui/screens/backup/backup_password_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The label serves as placeholder and as accessible name, so assistive tools still have a name for
// the field once typed text hides the placeholder.
QLineEdit* passwordField(const QString& label, const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                               Qt::ImhHiddenText);
    return field;
}

// The dialog's content; closes its panel with the password as a QString.
class PasswordDialog : public QWidget {
public:
    explicit PasswordDialog(bool confirm) : confirm_(confirm)
    {
        setObjectName(QStringLiteral("backup-password-dialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* heading = new QLabel(confirm ? QStringLiteral("Set a backup password") : QStringLiteral("Backup password"));
        setTextStyle(heading, TextStyle::headlineSmall);
        layout->addWidget(heading);
        if (confirm) {
            auto* text = new QLabel(QStringLiteral(
                "The backup file is encrypted with this password (at least 8 characters). Write it down somewhere safe: "
                "it cannot be recovered, and without it the backup cannot be opened."));
            text->setWordWrap(true);
            setTextStyle(text, TextStyle::bodyMedium);
            layout->addWidget(text);
        }
        password_ = passwordField(QStringLiteral("Password"), QStringLiteral("backup-password"));
        layout->addWidget(password_);
        if (confirm) {
            repeat_ = passwordField(QStringLiteral("Confirm password"), QStringLiteral("backup-password-confirm"));
            layout->addWidget(repeat_);
            // Return submits from the last field of the form. With two fields, Return in the first
            // one is not connected, since the second has yet to be filled.
            connect(repeat_, &QLineEdit::returnPressed, this, [this] { submit(); });
        } else {
            connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
        }
        auto* show = new QCheckBox(QStringLiteral("Show password"));
        show->setObjectName(QStringLiteral("backup-password-show"));
        // One box switches both fields, so the two entries can be compared by eye; repeat_ is null
        // when an existing password is asked for.
        connect(show, &QCheckBox::toggled, this, [this](bool shown) {
            const auto mode = shown ? QLineEdit::Normal : QLineEdit::Password;
            password_->setEchoMode(mode);
            if (repeat_)
                repeat_->setEchoMode(mode);
        });
        layout->addWidget(show);
        error_ = new QLabel;
        error_->setObjectName(QStringLiteral("backup-password-error"));
        error_->setProperty("role", QStringLiteral("error"));
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
        error_->hide();
        layout->addWidget(error_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton* cancel = textButton(QStringLiteral("Cancel"));
        QPushButton* ok = textButton(QStringLiteral("OK"));
        cancel->setObjectName(QStringLiteral("backup-password-cancel"));
        ok->setObjectName(QStringLiteral("backup-password-ok"));
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (ModalPanel* panel = ModalPanel::of(this))
                panel->close();
        });
        connect(ok, &QPushButton::clicked, this, [this] { submit(); });
        // askBackupPassword sets the focus on the dialog as a whole, and this sends it to the
        // first field.
        setFocusProxy(password_);
    }

private:
    // The first rule that fails gives the message: a new password "abc" typed twice is refused for
    // its 3 characters, before the fields are compared. An existing password only has to be
    // non-empty. The text is not trimmed, so spaces at its ends count. After a refusal the panel
    // stays open with the entries kept.
    void submit()
    {
        const QString password = password_->text();
        QString error;
        // confirm_ is tested ahead of repeat_ in each condition, because repeat_ is null without
        // it.
        if (confirm_ && password.size() < 8)
            error = QStringLiteral("Use at least 8 characters");
        else if (confirm_ && repeat_->text() != password)
            error = QStringLiteral("Passwords do not match");
        else if (!confirm_ && password.isEmpty())
            error = QStringLiteral("Enter the backup password");
        if (!error.isEmpty()) {
            error_->setText(error);
            error_->show();
            return;
        }
        if (ModalPanel* panel = ModalPanel::of(this))
            panel->close(password);
    }

    bool confirm_;
    QLineEdit* password_;
    QLineEdit* repeat_ = nullptr;
    QLabel* error_;
};

} // namespace

QCoro::Task<std::optional<QString>> askBackupPassword(QWidget* context, bool confirm)
{
    auto* dialog = new PasswordDialog(confirm);
    QFuture<QVariant> shown = showAppDialog(context, dialog);
    dialog->setFocus();
    const QVariant answer = co_await shown;
    // submit is the one place that closes with a QString, so any other type means that no password
    // was given. As submit refuses empty input in both cases, the caller does not get an empty
    // password from it.
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace ui
