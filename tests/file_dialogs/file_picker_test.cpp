#include "app/file_dialogs/file_picker.h"

#include "app/file_dialogs/method_channel_file_picker.h"
#include "app/util/errors.h"
#include "support/file_picker_in_place.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using file_dialogs::FilePicker;
using file_dialogs::FilePickerPlatform;

namespace {

// Puts the default implementation in place for one test and restores the registered one after.
class FilePickerWithoutImplementation : public ::testing::Test {
protected:
    FilePickerInPlace picker{std::make_shared<file_dialogs::MethodChannelFilePicker>()};
};

// The message of the StateError the task ends in ("no error" when it succeeds).
template <class T>
std::string stateErrorTextOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const StateError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST_F(FilePickerWithoutImplementation, everyCallFailsAsNotImplemented)
{
    EXPECT_EQ(stateErrorTextOf(FilePicker::pickFile()), "pickFile() has not been implemented.");
    EXPECT_EQ(stateErrorTextOf(FilePicker::pickFiles()), "pickFiles() has not been implemented.");
    EXPECT_EQ(stateErrorTextOf(FilePicker::saveFile("x", QStringLiteral("a.csv"))), "saveFile() has not been implemented.");
}

TEST(FilePickerPlatform, refusesANullImplementation)
{
    const std::shared_ptr<FilePickerPlatform> before = FilePickerPlatform::instance();
    EXPECT_THROW(FilePickerPlatform::setInstance(nullptr), ArgumentError);
    EXPECT_EQ(FilePickerPlatform::instance(), before);
}
