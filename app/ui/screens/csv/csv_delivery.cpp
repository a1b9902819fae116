#include "app/ui/screens/csv/csv_delivery.h"

#include "app/app_state.h"
#include "app/ui/action_failure.h"
#include "app/ui/export_file.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString saveChoice = QStringLiteral("save");
const QString shareChoice = QStringLiteral("share");

// One choice of the sheet: an icon, the title and an optional line, closing with the choice.
QPushButton* choiceButton(QWidget* sheet, Icon icon, const QString& title, const QString& line, const QString& choice)
{
    auto* button = new QPushButton;
    applyButtonVariant(button, "text");
    button->setAutoDefault(true);
    button->setObjectName(QStringLiteral("deliver-") + choice);
    button->setAccessibleName(title);
    button->setMinimumHeight(line.isEmpty() ? 48 : 64);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(16);
    row->addWidget(iconLabel(icon, 24, currentTheme().scheme.primary, button));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, button);
    setTextStyle(titleLabel, TextStyle::bodyLarge);
    texts->addWidget(titleLabel);
    if (!line.isEmpty()) {
        auto* lineLabel = new QLabel(line, button);
        lineLabel->setProperty("role", QStringLiteral("muted"));
        lineLabel->setWordWrap(true);
        setTextStyle(lineLabel, TextStyle::bodyMedium);
        texts->addWidget(lineLabel);
    }
    row->addLayout(texts, 1);
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, choice] {
        if (ModalPanel* panel = ModalPanel::of(sheet))
            panel->close(choice);
    });
    return button;
}

QWidget* deliverySheet(const QString& fileName)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("csv-delivery-sheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(currentTheme().scheme.onSurfaceVariant.name()));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto* name = new QLabel(fileName);
    name->setObjectName(QStringLiteral("delivery-file-name"));
    name->setWordWrap(true);
    setTextStyle(name, TextStyle::titleMedium);
    layout->addWidget(name);
    QPushButton* save = choiceButton(sheet, Icon::fileDownload, QStringLiteral("Save to a folder…"),
                                     QStringLiteral("Any folder, such as Downloads or a USB stick"), saveChoice);
    layout->addWidget(save);
    layout->addWidget(choiceButton(sheet, Icon::share, QStringLiteral("Share / send to…"), QString(), shareChoice));
    sheet->setFocusProxy(save);
    return sheet;
}

} // namespace

QCoro::Task<> deliverCsvFile(QPointer<QWidget> screen, QString fileName, QString text)
{
    if (!screen)
        co_return;
    QFuture<QVariant> shown = showBottomSheet(screen, deliverySheet(fileName));
    const QVariant choice = co_await shown;
    AppState* state = screen ? AppState::of(screen) : nullptr;
    if (!choice.isValid() || !state)
        co_return;
    const bool share = choice.toString() == shareChoice;
    try {
        QCoro::Task<bool> handing = saveOrShareFile(*state, fileName, text.toUtf8(), share);
        const bool saved = co_await std::move(handing);
        if (saved && !share && screen)
            showSnack(screen, QStringLiteral("Saved ") + fileName);
    } catch (...) {
        reportActionFailure(screen, std::current_exception(), QStringLiteral("Could not save or share the file."));
    }
}

} // namespace ui
