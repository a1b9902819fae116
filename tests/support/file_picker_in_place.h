#pragma once

#include "app/file_dialogs/file_picker_platform.h"

#include <memory>

// Makes the picker the registered implementation for the guard's life and puts back the one
// registered before.
class FilePickerInPlace {
public:
    explicit FilePickerInPlace(std::shared_ptr<file_dialogs::FilePickerPlatform> picker)
        : previous_(file_dialogs::FilePickerPlatform::instance())
    {
        file_dialogs::FilePickerPlatform::setInstance(std::move(picker));
    }
    ~FilePickerInPlace() { file_dialogs::FilePickerPlatform::setInstance(previous_); }
    FilePickerInPlace(const FilePickerInPlace&) = delete;
    FilePickerInPlace& operator=(const FilePickerInPlace&) = delete;

private:
    std::shared_ptr<file_dialogs::FilePickerPlatform> previous_;
};
