// Stored file names: the safe name of any text is none or a bare name that cannot leave the
// attachment folder, and the safe name of a safe name is that name.
#include "app/data/attachment_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& name : {fuzz::textOf(data, size),
                                QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2))}) {
        const std::optional<QString> safe = data::safeStoredFileName(name);
        if (!safe)
            continue;
        fuzz::check(!safe->isEmpty() && *safe == safe->trimmed(), "a safe name is trimmed and not empty", *safe);
        fuzz::check(!safe->contains(u'/') && !safe->contains(u'\\'), "a safe name has no folder", *safe);
        fuzz::check(!safe->startsWith(u'.') && !safe->contains(QLatin1String("..")), "a safe name has no dot path",
                    *safe);
        for (const QChar c : QStringLiteral(":*?\"<>|"))
            fuzz::check(!safe->contains(c), "a safe name has no reserved character", *safe);
        fuzz::check(data::safeStoredFileName(*safe) == safe, "the safe name of a safe name is that name", *safe);
    }
    return 0;
}
