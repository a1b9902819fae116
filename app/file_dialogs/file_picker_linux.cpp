#include "app/file_dialogs/file_picker_linux.h"

#include "app/file_dialogs/file_type_filters.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/file_dialogs/open_save_file_args.h"
#include "app/platform/dialogs_while_locked.h"
#include "app/platform/window_modal_dialog.h"
#include "app/util/run_on_worker.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace file_dialogs {

namespace {

// Qt reads the patterns of a filter from the last parenthesised group of its text and shows the
// text before it, so the display name keeps its own parentheses. "*.*" means every file, as it
// does in the Windows dialogs; on Linux that pattern would skip names without a point.
QString qtNameFilter(const FileTypeFilter& filter)
{
    QStringList patterns = filter.pattern.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
    }
    return filter.displayName + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// The folder of the last file chosen in a dialog of this run; a dialog starts there, or in the
// home folder.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    const QString& last = lastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

// Keys typed before the dialog has the keyboard (the window system takes a moment to show and
// activate it) would reach the window under it: they are held and given to the dialog once it
// is active, so a name typed at once is not lost.
class KeysBeforeActivation : public QObject {
public:
    explicit KeysBeforeActivation(QFileDialog* dialog) : QObject(dialog), dialog_(dialog), dialogObject_(dialog)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialogObject_ && event->type() == QEvent::WindowActivate) {
            qApp->removeEventFilter(this);
            QWidget* target = dialog_->focusWidget() ? dialog_->focusWidget() : dialog_.data();
            for (const auto& key : std::exchange(held_, {})) {
                QKeyEvent replay(key.type, key.key, key.modifiers, key.text);
                QCoreApplication::sendEvent(target, &replay);
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || insideDialog(widget) || !dialog_->isVisible() || !dialog_->isEnabled())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        held_.push_back({key->type(), key->key(), key->modifiers(), key->text()});
        return true;
    }

private:
    // In the dialog or in a window of its own, such as its question before replacing a file.
    bool insideDialog(const QWidget* widget) const
    {
        for (const QWidget* at = widget; at; at = at->parentWidget())
            if (at == dialogObject_)
                return true;
        return false;
    }

    struct HeldKey {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QPointer<QFileDialog> dialog_;
    // Compared with what events reach: an event of the dialog while it is being destroyed must
    // not go through the guarded pointer, which would treat it as a whole dialog.
    QObject* const dialogObject_;
    std::vector<HeldKey> held_;
};

// A dialog of the window the user is working in, centred over it, starting in the last folder
// used or the home folder.
QFileDialog* newDialog(const QString& title, const QList<FileTypeFilter>& filters)
{
    QWidget* owner = QApplication::activeWindow();
    if (owner && (owner->windowType() == Qt::Popup || owner->windowType() == Qt::ToolTip))
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    auto* dialog = new QFileDialog(owner, title, startFolder());
    dialog->setObjectName(FilePickerLinux::dialogObjectName());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const FileTypeFilter& filter : filters)
        nameFilters.append(qtNameFilter(filter));
    dialog->setNameFilters(nameFilters);
    new KeysBeforeActivation(dialog);
    return dialog;
}

// Shows the dialog modal to its window and completes when it is gone: with the files chosen, or
// an empty list when it was cancelled or destroyed while open, or when the program locked before
// its answer took effect.
QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog)
{
    auto chosen = std::make_shared<QStringList>();
    QCoro::Task<int> showing = platform::showWindowModal(dialog, [dialog, chosen](int result) {
        if (result != QDialog::Accepted)
            return;
        *chosen = dialog->selectedFiles();
        if (!chosen->isEmpty())
            lastFolder() = QFileInfo(chosen->first()).absolutePath();
    });
    co_await std::move(showing);
    if (!chosen->isEmpty() && platform::dialogs_while_locked::answerRefused())
        co_return {};
    co_return *chosen;
}

QCoro::Task<QStringList> openPaths(OpenSaveFileArgs args)
{
    const QList<FileTypeFilter> filters = fileTypeFilterSpecs(args.type, args.allowedExtensions);
    QFileDialog* dialog = newDialog(args.dialogTitle.value_or(defaultOpenTitle()), filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(args.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QCoro::Task<QStringList> choosing = chosenFiles(dialog);
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<QString>> savePath(OpenSaveFileArgs args)
{
    const QList<FileTypeFilter> filters = saveFilterSpecs(args.type, resolveDefaultExtension(args));
    if (args.fileName)
        validateFileName(*args.fileName);
    QFileDialog* dialog = newDialog(args.dialogTitle.value_or(defaultSaveTitle()), filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !args.confirmOverwrite);
    if (args.fileName)
        dialog->selectFile(*args.fileName);
    if (const std::optional<QString> extension = resolveDefaultExtension(args))
        dialog->setDefaultSuffix(*extension);
    QCoro::Task<QStringList> choosing = chosenFiles(dialog);
    const QStringList paths = co_await std::move(choosing);
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths.first();
}

QList<PlatformFilePtr> filesAt(const QStringList& paths)
{
    QList<PlatformFilePtr> files;
    files.reserve(paths.size());
    for (const QString& path : paths)
        files.append(LocalPlatformFile::fromPath(path));
    return files;
}

} // namespace

FilePickerLinux::FilePickerLinux(SaveFileFactory openTarget) : openTarget_(std::move(openTarget)) {}

void FilePickerLinux::registerWith()
{
    FilePickerPlatform::setInstance(std::make_shared<FilePickerLinux>());
}

QString FilePickerLinux::dialogObjectName()
{
    return QStringLiteral("filePickerDialog");
}

QCoro::Task<PlatformFilePtr> FilePickerLinux::pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                                       std::optional<QString> dialogTitle)
{
    QCoro::Task<QStringList> picking =
        openPaths(OpenSaveFileArgs::forOpen(type, std::move(allowedExtensions), std::move(dialogTitle), false));
    const QStringList paths = co_await std::move(picking);
    if (paths.isEmpty())
        co_return PlatformFilePtr();
    co_return LocalPlatformFile::fromPath(paths.first());
}

QCoro::Task<QList<PlatformFilePtr>> FilePickerLinux::pickFiles()
{
    QCoro::Task<QStringList> picking = openPaths(OpenSaveFileArgs::forPictures());
    const QStringList paths = co_await std::move(picking);
    co_return filesAt(paths);
}

QCoro::Task<std::optional<QUrl>> FilePickerLinux::saveFile(QByteArray bytes, QString fileName)
{
    const SaveFileFactory openTarget = openTarget_;
    QCoro::Task<std::optional<QString>> choosing = savePath(OpenSaveFileArgs::forSave(std::move(fileName)));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return std::nullopt;
    QFuture<void> writing =
        runOnWorker([target = *path, bytes, openTarget] { writeFileAtomically(target, bytes, openTarget); });
    co_await writing;
    co_return QUrl::fromLocalFile(*path);
}

QCoro::Task<std::optional<QString>> FilePickerLinux::saveFilePath(QString fileName)
{
    QCoro::Task<std::optional<QString>> choosing = savePath(OpenSaveFileArgs::forSave(std::move(fileName)));
    co_return co_await std::move(choosing);
}

} // namespace file_dialogs
