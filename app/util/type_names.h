#pragma once

#include <QString>

// A readable type name from the name that typeid gives.
QString readableTypeName(const char* name);

// The readable type name of the exception being handled in the calling catch block; empty when
// the compiler's run-time cannot tell.
QString currentExceptionTypeName();
