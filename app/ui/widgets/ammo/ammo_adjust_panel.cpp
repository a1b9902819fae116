/*
 * Builds the adjust strip and keeps its widgets in step with an AmmoAdjustState. Typing, a mode
 * switch or a fresh lot changes the state first, then refresh() copies the mode, preview, warning,
 * error and Save's availability to the widgets. The amount field is the exception: it is written
 * only at construction and on a mode switch, so a refresh never disturbs typing. save() is a
 * coroutine that marks the state as saving, awaits the store and reports by signals, leaving the
 * removal of the panel to the host.
 */
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"

#include "app/data/repository.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/action_failure.h"
#include "app/services/ammo_quantity.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/field_frame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ui {

namespace {

// The longest amount the field takes, so typing ends at 9,999,999.
constexpr int amountDigits = 7;
const QString belowZeroText = QStringLiteral("Can't go below 0");

struct ModeButton {
    AmmoAdjustMode mode;
    const char* label;
    const char* name;
};
constexpr ModeButton modeButtons[] = {
    {AmmoAdjustMode::add, "Add", "ammo-adjust-mode-add"},
    {AmmoAdjustMode::subtract, "Subtract", "ammo-adjust-mode-subtract"},
    {AmmoAdjustMode::set, "Set total", "ammo-adjust-mode-set"},
};

// The explicit hide() matters: Qt shows a widget's children along with it unless they were hidden
// explicitly, so the line stays away until refresh() asks for it. The label has no parent until
// its layout is placed in the panel.
QLabel* smallLine(const QString& name, const char* role)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setProperty("role", QString::fromLatin1(role));
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodySmall);
    label->hide();
    return label;
}

} // namespace

// state_ reads the count from the member lot_, since the parameter has been moved from by then;
// this relies on lot_ being declared before state_.
AmmoAdjustPanel::AmmoAdjustPanel(data::SharedDatabase database, data::Record lot, AmmoAdjustMode mode,
                                 std::optional<QString> title, std::optional<qint64> initialAmount, QWidget* parent)
    : QFrame(parent),
      database_(std::move(database)),
      lot_(std::move(lot)),
      state_(data::quantityOf(lot_), mode, initialAmount)
{
    setObjectName(QStringLiteral("ammo-adjust-panel"));
    const ColorScheme& scheme = currentTheme().scheme;
    // By type, not by name: hosts name the panel after its lot.
    setStyleSheet(QStringLiteral("ui--AmmoAdjustPanel { background: %1; border-top: 1px solid %2; } "
                                 "ui--AmmoAdjustPanel QPushButton:checked { background: %3; color: %4; }")
                      .arg(scheme.surfaceContainerHigh.name(), scheme.outlineVariant.name(),
                           scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    heading_ = new ElidedLabel(title.value_or(models::ammoKind().titleOf(lot_)));
    heading_->setObjectName(QStringLiteral("ammo-adjust-title"));
    setTextStyle(heading_, TextStyle::titleMedium);
    column->addWidget(heading_);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (const ModeButton& entry : modeButtons) {
        QPushButton* button = outlinedButton(QString::fromLatin1(entry.label));
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setCheckable(true);
        // The mode's enum value doubles as the button's id, so a click is turned back into a mode
        // by a cast and refresh() finds the button by the mode.
        modes_->addButton(button, int(entry.mode));
        modeRow->addWidget(button, 1);
    }
    // idClicked comes from clicks only, not from setChecked(), so refresh() can check a button
    // without entering setMode() again.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { setMode(AmmoAdjustMode(id)); });
    column->addLayout(modeRow);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(16);
    amountFrame_ = new FieldFrame(QString());
    amount_ = new QLineEdit(state_.amountText());
    amount_->setObjectName(QStringLiteral("ammo-adjust-amount"));
    amount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(amountDigits)), amount_));
    amount_->setMaxLength(amountDigits);
    amount_->setMinimumWidth(120);
    amountFrame_->setInput(amount_);
    amountRow->addWidget(amountFrame_, 1);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(2);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("ammo-adjust-preview"));
    setTextStyle(preview_, TextStyle::titleMedium);
    previewColumn->addWidget(preview_);
    belowZero_ = smallLine(QStringLiteral("ammo-adjust-below-zero"), "error");
    belowZero_->setText(belowZeroText);
    previewColumn->addWidget(belowZero_);
    amountRow->addLayout(previewColumn, 1);
    column->addLayout(amountRow);

    errorLine_ = smallLine(QStringLiteral("ammo-adjust-error"), "error");
    column->addWidget(errorLine_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = textButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("ammo-adjust-cancel"));
    save_ = filledButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("ammo-adjust-save"));
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // textEdited reports typing only; the setText() in setMode() therefore does not come back
    // through amountEdited().
    connect(amount_, &QLineEdit::textEdited, this, &AmmoAdjustPanel::amountEdited);
    connect(amount_, &QLineEdit::returnPressed, this, [this] { runDetached(save()); });
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(cancel_, &QPushButton::clicked, this, &AmmoAdjustPanel::closeRequested);
    setFocusProxy(amount_);
    refresh();
    amount_->setFocus();
}

// The typed amount is kept while the count beneath it moves: with 10 to subtract, a count going
// from 50 to 30 turns the preview from "50 − 10 = 40" into "30 − 10 = 20".
void AmmoAdjustPanel::setLot(data::Record lot)
{
    lot_ = std::move(lot);
    state_.setCurrent(data::quantityOf(lot_));
    refresh();
}

// Asking for the mode in force keeps the typed amount and a shown error. A real switch may rewrite
// the state's amount text, so the field is filled from it again.
void AmmoAdjustPanel::setMode(AmmoAdjustMode mode)
{
    if (!state_.setMode(mode)) {
        refresh();
        return;
    }
    amount_->setText(state_.amountText());
    error_.reset();
    refresh();
    amount_->setFocus();
}

QString AmmoAdjustPanel::previewText() const
{
    return preview_->text();
}

std::optional<QString> AmmoAdjustPanel::errorText() const
{
    return error_;
}

void AmmoAdjustPanel::amountEdited(const QString& text)
{
    state_.setAmountText(text);
    error_.reset();
    refresh();
}

void AmmoAdjustPanel::refresh()
{
    const AmmoAdjustMode mode = state_.mode();
    if (QAbstractButton* selected = modes_->button(int(mode)))
        selected->setChecked(true);
    amountFrame_->setLabel(mode == AmmoAdjustMode::set ? QStringLiteral("New total")
                                                        : capitalized(models::ammoUnit(lot_)));
    preview_->setText(state_.preview());
    belowZero_->setVisible(state_.goesBelowZero());
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
    save_->setEnabled(state_.canSave());
}

// Escape arrives here when the focused child leaves it unhandled. Accepting it keeps it from
// travelling on to the parent widgets, where it could close a surrounding dialog as well.
void AmmoAdjustPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

QCoro::Task<> AmmoAdjustPanel::save()
{
    // Enter in the amount field gets here even while the Save button is disabled, so the condition
    // is tested again; it also turns away a second save while one is running.
    if (!state_.canSave())
        co_return;
    // The panel can be destroyed while the coroutine is suspended, so after the await its members
    // are reached only through this pointer.
    QPointer<AmmoAdjustPanel> self(this);
    state_.setSaving(true);
    error_.reset();
    refresh();
    // Both numbers are fixed before the await, because setLot() may move the current count
    // meanwhile. Adding 10 to 40 stores 50 and reports 10; if the lot arrives with 50 during the
    // wait, computing the result afterwards would give 60.
    const qint64 shown = state_.current();
    const qint64 result = state_.result();
    // Copies held by the coroutine itself, so they outlive the panel if it goes away during the
    // save.
    const data::SharedDatabase database = database_;
    const data::Record lot = lot_;
    try {
        QCoro::Task<> saving = services::setAmmoQuantity(database, lot, result);
        co_await std::move(saving);
    } catch (...) {
        // The amount stays as typed and Save comes back, so the user can try again or cancel.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self) {
            self->state_.setSaving(false);
            self->error_ = actionFailedSentence;
            self->refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    // The saving flag stays set after a success, so no further save can start before the host
    // removes the panel. A slot of saved() may delete the panel, hence the second test before
    // closeRequested().
    emit self->saved(result - shown);
    if (self)
        emit self->closeRequested();
}

} // namespace ui

#include "moc_ammo_adjust_panel.cpp"
