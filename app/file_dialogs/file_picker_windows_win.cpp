/*
 * Shows the shell's open and save dialogs and turns the user's choice into picked files, an
 * address or a path. A public call packs its request into OpenSaveFileArgs; shownWhileUnlocked
 * waits for the unlock and starts a thread, on which the static pickFiles or saveFile builds the
 * dialog and blocks in Show. The answer crosses back through a QPromise and resumes the waiting
 * coroutine, and a failed COM call takes the same way as a WindowsError. Both threads share the
 * atomic thread id by which a lock finds the dialog's windows.
 */
#include "app/file_dialogs/file_picker_windows.h"

#ifdef Q_OS_WIN

#include "app/file_dialogs/file_type_filters.h"
#include "app/file_dialogs/windows_platform_file.h"
#include "app/platform/dialogs_while_locked.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QPromise>

#include <shobjidl.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace file_dialogs {

namespace {

// The answer of Show when the user cancelled: HRESULT_FROM_WIN32(ERROR_CANCELLED).
constexpr HRESULT cancelled = HRESULT(0x800704C7L);

// FAILED tests the sign bit, so success codes other than S_OK, such as S_FALSE, pass.
void check(HRESULT result, const char* call)
{
    if (FAILED(result))
        throw WindowsError(call, result);
}

// Runs body on a new thread of its own and hands its answer, or the error that ended it, to the
// returned future: a failing dialog never leaves its caller waiting.
template <class R, class F>
QFuture<R> onOwnThread(F body)
{
    auto reply = std::make_shared<QPromise<R>>();
    QFuture<R> future = reply->future();
    reply->start();
    // The detached thread is never joined; its own reference to the promise keeps the promise
    // alive after this function has returned.
    std::thread([reply, body = std::move(body)]() mutable {
        try {
            reply->addResult(body());
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is stored here
            // and rethrown where the future is awaited.
            reply->setException(std::current_exception());
        }
        // Runs after an answer and after an error alike; without it the future would not finish
        // here and the waiting coroutine would stay suspended.
        reply->finish();
    }).detach();
    return future;
}

// The visible top-level windows of the thread: the shell dialog and any question it asks.
std::vector<HWND> visibleWindowsOf(DWORD thread)
{
    std::vector<HWND> windows;
    // Zero is the initial value of ShellDialogWindows::thread: the worker has not stored its id
    // yet, so there is no window to find.
    if (thread == 0)
        return windows;
    // The callback captures nothing, as a Windows callback must, so the vector travels through the
    // LPARAM. Its address stays valid because the enumeration ends before this call returns.
    // Returning TRUE asks for the next window.
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM found) -> BOOL {
            if (IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The windows of a dialog's thread while the program is locked: out of sight (they take no key)
// until the unlock, then shown again with the keyboard. Called on the UI thread; the dialog's own
// thread carries the change out.
class ShellDialogWindows {
public:
    // Written by the worker and read by the UI thread, hence atomic. It is shared separately so
    // that the worker can hold it without holding this object.
    const std::shared_ptr<std::atomic<DWORD>> thread = std::make_shared<std::atomic<DWORD>>(0);

    // Records the windows visible at this moment, so one the shell had hidden itself is not
    // brought up by show.
    void hide()
    {
        hidden_ = visibleWindowsOf(thread->load());
        // The asynchronous form does not wait for the dialog's thread, so a busy dialog cannot
        // stall the UI thread.
        for (HWND window : hidden_)
            ShowWindowAsync(window, SW_HIDE);
    }
    void show()
    {
        HWND top = nullptr;
        // Taking the list out leaves hidden_ empty, so a second show without a hide in between
        // does nothing. A window may have been destroyed while it was hidden, which IsWindow sorts
        // out.
        for (HWND window : std::exchange(hidden_, {})) {
            if (!IsWindow(window))
                continue;
            ShowWindowAsync(window, SW_SHOW);
            top = window;
        }
        // The last window still alive in the list gets the keyboard; with none left, the
        // foreground stays as it is.
        if (top)
            SetForegroundWindow(top);
    }

private:
    std::vector<HWND> hidden_;
};

// Shows the dialog that show runs on a thread of its own once the program is unlocked, its
// windows put aside while the program is locked. An answer that comes while locked (a key the
// dialog took just before it was hidden) counts as cancelled.
template <class R, class F>
QCoro::Task<std::optional<R>> shownWhileUnlocked(F show)
{
    QCoro::Task<> unlocked = platform::dialogs_while_locked::untilUnlocked();
    // Waiting comes before the thread is started, so a dialog asked for during a lock is not
    // created until the unlock.
    co_await std::move(unlocked);
    auto windows = std::make_shared<ShellDialogWindows>();
    // A local of the coroutine, so it lives across the wait for the answer and goes when the
    // coroutine ends, by an answer or by an error.
    const platform::dialogs_while_locked::OutsideDialog aside([windows] { windows->hide(); },
                                                              [windows] { windows->show(); });
    QFuture<std::optional<R>> answering =
        onOwnThread<std::optional<R>>([show = std::move(show), thread = windows->thread]() mutable {
            // Stored before show creates any window, so a later hide can find each of them by this
            // id.
            thread->store(GetCurrentThreadId());
            return show();
        });
    std::optional<R> answer = co_await answering;
    // Asked only when there is an answer to refuse. A cancelled dialog passes through as none, and
    // an error has already been thrown by the co_await above.
    if (answer && platform::dialogs_while_locked::answerRefused())
        co_return std::nullopt;
    co_return answer;
}

// COM for the dialog's thread: apartment-threaded, OLE1 DDE disabled; undone when it goes out of
// scope, whether the dialog ended normally or by an error. Interfaces held by ComPtr inside the
// scope are released before it.
class ComApartment {
public:
    ComApartment()
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // When this throws, the constructor has not finished and the destructor does not run, so a
        // failed CoInitializeEx is not paired with a CoUninitialize.
        check(result, "CoInitializeEx");
    }
    ~ComApartment() { CoUninitialize(); }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// The filters as wide strings, kept alive while the dialog uses the filter array.
class FilterSpecs {
public:
    explicit FilterSpecs(const QList<FileTypeFilter>& filters)
    {
        for (const FileTypeFilter& filter : filters) {
            names_.push_back(filter.displayName.toStdWString());
            patterns_.push_back(filter.pattern.toStdWString());
        }
        // The pointers are taken in a second loop, once both vectors are full: a growing vector
        // moves its strings, and a short string keeps its characters inside itself, so earlier
        // pointers could dangle.
        for (std::size_t i = 0; i < names_.size(); ++i)
            specs_.push_back(COMDLG_FILTERSPEC{names_[i].c_str(), patterns_[i].c_str()});
    }
    UINT count() const { return UINT(specs_.size()); }
    const COMDLG_FILTERSPEC* data() const { return specs_.data(); }

private:
    std::vector<std::wstring> names_;
    std::vector<std::wstring> patterns_;
    // Points into names_ and patterns_, which must not change once this is filled.
    std::vector<COMDLG_FILTERSPEC> specs_;
};

// Fails with WindowsError for an item that has no file-system path. The shell allocates the string
// and the caller owns it, so it is copied into a QString and then freed with CoTaskMemFree.
QString fileSystemPath(IShellItem* item)
{
    PWSTR name = nullptr;
    check(item->GetDisplayName(SIGDN_FILESYSPATH, &name), "IShellItem::GetDisplayName");
    const QString path = QString::fromWCharArray(name);
    CoTaskMemFree(name);
    return path;
}

} // namespace

// The code is printed as eight unsigned hex digits: E_FAIL from CoCreateInstance reads
// "CoCreateInstance failed with 0x80004005".
WindowsError::WindowsError(const char* call, HRESULT result)
    : std::runtime_error(QStringLiteral("%1 failed with 0x%2")
                             .arg(QLatin1String(call))
                             .arg(quint32(result), 8, 16, QLatin1Char('0'))
                             .toStdString())
    , result_(result)
{
}

FilePickerWindows::FilePickerWindows(SaveFileFactory openTarget) : openTarget_(std::move(openTarget)) {}

void FilePickerWindows::registerWith()
{
    FilePickerPlatform::setInstance(std::make_shared<FilePickerWindows>());
}

// Runs the same path as pickFiles with multi-selection off, then takes the first entry; the empty
// list of a cancelled dialog becomes a null pointer.
QCoro::Task<PlatformFilePtr> FilePickerWindows::pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                                         std::optional<QString> dialogTitle)
{
    QCoro::Task<QList<PlatformFilePtr>> picking = pickFilesInternal(
        OpenSaveFileArgs::forOpen(type, std::move(allowedExtensions), std::move(dialogTitle), false));
    const QList<PlatformFilePtr> files = co_await std::move(picking);
    if (files.isEmpty())
        co_return PlatformFilePtr();
    co_return files.first();
}

QCoro::Task<QList<PlatformFilePtr>> FilePickerWindows::pickFiles()
{
    return pickFilesInternal(OpenSaveFileArgs::forPictures());
}

QCoro::Task<std::optional<QUrl>> FilePickerWindows::saveFile(QByteArray bytes, QString fileName)
{
    // Copied before the first suspension; nothing after it touches the picker, so the picker may
    // be gone by the time the user answers.
    const SaveFileFactory openTarget = openTarget_;
    QCoro::Task<std::optional<QString>> choosing = callSaveFile(OpenSaveFileArgs::forSave(std::move(fileName)));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return std::nullopt;
    // The lambda holds its own copies of path, bytes and factory for the worker. A write failure
    // is rethrown at the co_await, so an address is returned only after the write succeeded.
    QFuture<void> writing =
        runOnWorker([target = *path, bytes, openTarget] { writeFileAtomically(target, bytes, openTarget); });
    co_await writing;
    co_return QUrl::fromLocalFile(QDir::fromNativeSeparators(*path));
}

QCoro::Task<std::optional<QString>> FilePickerWindows::saveFilePath(QString fileName)
{
    QCoro::Task<std::optional<QString>> choosing = callSaveFile(OpenSaveFileArgs::forSave(std::move(fileName)));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return std::nullopt;
    // The shell answers with backslashes, Qt uses slashes: C:\Docs\a.pdf is returned as
    // C:/Docs/a.pdf.
    co_return QDir::fromNativeSeparators(*path);
}

// Turns both a cancelled dialog and an empty selection into an empty list; otherwise the files
// keep the order in which the dialog reported them.
QCoro::Task<QList<PlatformFilePtr>> FilePickerWindows::pickFilesInternal(OpenSaveFileArgs args)
{
    QCoro::Task<std::optional<QStringList>> picking = callPickFiles(std::move(args));
    const std::optional<QStringList> paths = co_await std::move(picking);
    QList<PlatformFilePtr> files;
    if (!paths)
        co_return files;
    for (const QString& path : *paths)
        files.append(WindowsPlatformFile::fromPath(path));
    co_return files;
}

QCoro::Task<std::optional<QStringList>> FilePickerWindows::callPickFiles(OpenSaveFileArgs args)
{
    // The arguments are moved into the lambda, which travels by value through the coroutine to the
    // worker, so nothing refers to this call's parameters. Passing args selects the static
    // pickFiles, not the public one.
    return shownWhileUnlocked<QStringList>([args = std::move(args)] { return pickFiles(args); });
}

QCoro::Task<std::optional<QString>> FilePickerWindows::callSaveFile(OpenSaveFileArgs args)
{
    return shownWhileUnlocked<QString>([args = std::move(args)] { return saveFile(args); });
}

std::optional<QStringList> FilePickerWindows::pickFiles(const OpenSaveFileArgs& args)
{
    // Must stay the first local: locals are destroyed in reverse order, so the COM pointers below
    // are released before the apartment is closed.
    const ComApartment apartment;
    const FilterSpecs filters(fileTypeFilterSpecs(args.type, args.allowedExtensions));

    ComPtr<IFileOpenDialog> dialog;
    check(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&dialog)), "CoCreateInstance");

    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog->GetOptions(&options), "IFileOpenDialog::GetOptions");
    // Added to the options the dialog already has, so its defaults stay. FOS_NOCHANGEDIR keeps the
    // working directory of the process, and FOS_FORCEFILESYSTEM limits the choice to items
    // fileSystemPath can name.
    options |= FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST;
    if (args.allowMultiple)
        options |= FOS_ALLOWMULTISELECT;
    check(dialog->SetOptions(options), "IFileOpenDialog::SetOptions");

    const std::wstring title = args.dialogTitle.value_or(defaultOpenTitle()).toStdWString();
    check(dialog->SetTitle(title.c_str()), "IFileOpenDialog::SetTitle");
    check(dialog->SetFileTypes(filters.count(), filters.data()), "IFileOpenDialog::SetFileTypes");

    // Blocks this thread until the dialog closes. Cancelling is reported as a failure code, so it
    // has to be compared before check, which would throw for it.
    const HRESULT shown = dialog->Show(nullptr);
    if (shown == cancelled)
        return std::nullopt;
    check(shown, "IFileOpenDialog::Show");

    ComPtr<IShellItemArray> items;
    check(dialog->GetResults(&items), "IFileOpenDialog::GetResults");
    if (!items)
        return std::nullopt;
    DWORD count = 0;
    check(items->GetCount(&count), "IShellItemArray::GetCount");
    QStringList paths;
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        check(items->GetItemAt(i, &item), "IShellItemArray::GetItemAt");
        if (!item)
            continue;
        paths.append(fileSystemPath(item.Get()));
    }
    return paths;
}

std::optional<QString> FilePickerWindows::saveFile(const OpenSaveFileArgs& args)
{
    const ComApartment apartment;
    // For the suggested name "report.pdf" the extension is "pdf", so the PDF filter comes before
    // "All Files"; for "notes.txt" there is just "All Files".
    const FilterSpecs filters(saveFilterSpecs(args.type, resolveDefaultExtension(args)));

    ComPtr<IFileSaveDialog> dialog;
    check(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&dialog)), "CoCreateInstance");

    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog->GetOptions(&options), "IFileSaveDialog::GetOptions");
    options |= FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM;
    if (args.confirmOverwrite)
        options |= FOS_OVERWRITEPROMPT;
    check(dialog->SetOptions(options), "IFileSaveDialog::SetOptions");

    const std::wstring title = args.dialogTitle.value_or(defaultSaveTitle()).toStdWString();
    check(dialog->SetTitle(title.c_str()), "IFileSaveDialog::SetTitle");
    check(dialog->SetFileTypes(filters.count(), filters.data()), "IFileSaveDialog::SetFileTypes");

    if (args.fileName) {
        // Throws before the dialog appears; the ArgumentError reaches the caller through the
        // future, like a failed COM call.
        validateFileName(*args.fileName);
        const std::wstring name = args.fileName->toStdWString();
        check(dialog->SetFileName(name.c_str()), "IFileSaveDialog::SetFileName");
    }
    // Lets the dialog complete a name typed without an extension: with "pdf" set, "report" becomes
    // "report.pdf". Without an extension to suggest, the dialog adds none.
    if (const std::optional<QString> extension = resolveDefaultExtension(args)) {
        const std::wstring wide = extension->toStdWString();
        check(dialog->SetDefaultExtension(wide.c_str()), "IFileSaveDialog::SetDefaultExtension");
    }

    const HRESULT shown = dialog->Show(nullptr);
    if (shown == cancelled)
        return std::nullopt;
    check(shown, "IFileSaveDialog::Show");

    ComPtr<IShellItem> item;
    check(dialog->GetResult(&item), "IFileSaveDialog::GetResult");
    if (!item)
        return std::nullopt;
    return fileSystemPath(item.Get());
}

} // namespace file_dialogs

#endif // Q_OS_WIN
