#include "app/util/type_names.h"

#include <cstdlib>

// Reading type names depends on the compiler's run-time, not on the system.
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define QUELBROOK_HAS_CXXABI 1
#endif

QString readableTypeName(const char* name)
{
#ifdef QUELBROOK_HAS_CXXABI
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
#else
    // The Microsoft compiler's names are readable already ("class std::runtime_error").
    return QString::fromUtf8(name);
#endif
}

QString currentExceptionTypeName()
{
#ifdef QUELBROOK_HAS_CXXABI
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? readableTypeName(type->name()) : QString();
#else
    return {};
#endif
}
