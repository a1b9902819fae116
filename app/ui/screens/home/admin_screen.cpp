#include "app/ui/screens/home/admin_screen.h"

#include "app/diagnostics.h"
#include "app/ui/screens/home/admin_entries.h"
#include "app/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

namespace {

QLabel* passive(QLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A list tile that takes its height from its wrapped texts and shows hover and focus.
class ListTile : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    QSize sizeHint() const override { return layout()->totalSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shade = currentTheme().scheme.onSurface;
        shade.setAlphaF(hasFocus() ? 0.12 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

// A list tile: the entry's icon, its title over its subtitle, and a forward chevron.
QAbstractButton* entryTile(const AdminEntry& entry)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* tile = new ListTile;
    tile->setObjectName(entry.key());
    tile->setAccessibleName(entry.title);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setAttribute(Qt::WA_Hover);
    tile->setEnabled(bool(entry.open));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(16);
    row->addWidget(passive(iconLabel(entry.icon, 24, scheme.primary)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = passive(new QLabel(entry.title));
    setTextStyle(title, TextStyle::titleMedium);
    auto* subtitle = passive(new QLabel(entry.subtitle));
    subtitle->setWordWrap(true);
    setTextStyle(subtitle, TextStyle::bodyMedium);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(passive(iconLabel(Icon::chevronRight, 24, scheme.onSurfaceVariant)));
    return tile;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(currentTheme().rule.name(QColor::HexArgb)));
    return line;
}

} // namespace

AdminScreen::AdminScreen(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("admin-screen"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(16, 12, 16, 32);
    column->setSpacing(4);
    const struct {
        QString heading;
        const std::vector<AdminEntry>& entries;
    } sections[] = {
        {QStringLiteral("Reports & documents"), adminReportEntries()},
        {QStringLiteral("Records"), adminRecordEntries()},
        {QStringLiteral("Data"), adminDataEntries()},
    };
    bool first = true;
    for (const auto& section : sections) {
        if (!first)
            column->addWidget(divider());
        first = false;
        auto* heading = new QLabel(section.heading);
        setTextStyle(heading, TextStyle::titleSmall);
        heading->setContentsMargins(16, 12, 0, 4);
        column->addWidget(heading);
        for (const AdminEntry& entry : section.entries) {
            QAbstractButton* tile = entryTile(entry);
            connect(tile, &QAbstractButton::clicked, this, [this, &entry] {
                runDetached(openAdminEntry(this, entry));
            });
            column->addWidget(tile);
        }
    }
    column->addStretch(1);
    setWidget(canvas);
}

} // namespace ui
