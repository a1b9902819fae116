#include "bench/sweep_driver.h"

#include "app/ui/widgets/actions_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace bench::sweep {

int waitLimitMs()
{
    static const int limit =
        qEnvironmentVariableIsSet("QUELBROOK_SWEEP_LIMIT_S") ? qEnvironmentVariableIntValue("QUELBROOK_SWEEP_LIMIT_S") * 1000
                                                             : 120'000;
    return limit;
}

void waitUntil(const QString& what, const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > waitLimitMs())
            throw SweepStepFailed(QStringLiteral("%1 did not happen within %2 s").arg(what).arg(waitLimitMs() / 1000).toStdString());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void runFor(int ms)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QWidget* findShown(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QWidget* child : root->findChildren<QWidget*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

QWidget* waitShown(QWidget* root, const QString& name)
{
    QWidget* found = nullptr;
    waitUntil(QStringLiteral("showing ") + name, [&] { return (found = findShown(root, name)) != nullptr; });
    return found;
}

QWidget* findShownPrefixed(QWidget* root, const QString& prefix)
{
    if (!root)
        return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->isVisible() && child->objectName().startsWith(prefix))
            return child;
    return nullptr;
}

void click(QWidget* root, const QString& name)
{
    QAbstractButton* button = nullptr;
    waitUntil(QStringLiteral("an enabled button ") + name, [&] {
        button = qobject_cast<QAbstractButton*>(findShown(root, name));
        return button && button->isEnabled();
    });
    button->click();
}

void clickText(QWidget* root, const QString& text)
{
    QAbstractButton* button = nullptr;
    waitUntil(QStringLiteral("a button \"") + text + u'"', [&] {
        for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && candidate->isEnabled() && candidate->text() == text) {
                button = candidate;
                return true;
            }
        return false;
    });
    button->click();
}

void tap(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void pickMenuEntry(QWidget* page, const QString& id)
{
    QAction* entry = nullptr;
    waitUntil(QStringLiteral("the menu entry ") + id, [&] {
        for (auto* menu : page->findChildren<ui::ActionsMenuButton*>())
            if (menu->isVisible())
                for (QAction* action : menu->actionsMenu()->actions())
                    if (action->objectName() == id && action->isEnabled()) {
                        entry = action;
                        return true;
                    }
        return false;
    });
    entry->trigger();
}

void typeInto(QWidget* widget, const QString& text)
{
    widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        QTest::keyClicks(widget, QString(c));
        runFor(15);
    }
}

void press(int key, QWidget* target)
{
    QWidget* to = target ? target : QApplication::focusWidget();
    if (!to)
        throw SweepStepFailed("no widget has the keyboard");
    QTest::keyClick(to, Qt::Key(key));
    runFor(15);
}

void eraseKeys(QWidget* lineEdit)
{
    auto* edit = qobject_cast<QLineEdit*>(lineEdit);
    if (!edit)
        throw SweepStepFailed("the text to erase is not in a line edit");
    edit->setFocus(Qt::OtherFocusReason);
    edit->end(false);
    while (!edit->text().isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        runFor(15);
    }
}

} // namespace bench::sweep
